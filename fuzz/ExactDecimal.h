// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <string>

namespace reelwise::fuzz {

// A finite positive double written out exactly as 0.d1 d2 ... dn times
// 10^exponent, with every digit its binary value has (up to 767 of them):
// the reference against which the number writer's rounding is checked.
//   0.5 -> {"5", 0}     37.9 -> {"3789999999999999857891452847979962825775146484375", 2}
struct ExactDecimal {
    std::string digits;  // d1 is not 0; no trailing zeros
    int exponent = 0;    // count of digits before the decimal point
};

ExactDecimal ExactDecimalOf(double magnitude);

}  // namespace reelwise::fuzz

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

// A double that the fixed form writes with all 18 significant digits must be
// read back as the same double: 17 digits already tell any two doubles apart.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "numbers/NumberText.h"
#include "fuzz/FuzzCheck.h"

namespace reelwise::fuzz {

inline void CheckRoundTrip(double value, char separator)
{
    constexpr int Digits = 18;
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 0.1 && magnitude < 1e18))
        return;
    // The count of integer digits of the 18-digit decimal (0 below 1): the
    // fixed form then needs 18 - that many decimals to show all 18 digits.
    char scientific[40];
    std::snprintf(scientific, sizeof scientific, "%.*e", Digits - 1, magnitude);
    const int integerDigits = std::atoi(std::strchr(scientific, 'e') + 1) + 1;
    if (integerDigits > Digits)
        return;
    const int decimals = Digits - integerDigits;
    const std::string text =
        NumberToText(value, ffFixed, Digits, static_cast<uint8_t>(decimals), separator);
    double back = 0;
    try {
        back = TextToNumber(text, separator);
    } catch (...) {
        Fail("'" + text + "' written for " + scientific + " cannot be read back");
    }
    Check(std::memcmp(&back, &value, sizeof back) == 0,
          [&] { return "'" + text + "' written for " + scientific + " reads back as another double"; });
}

}  // namespace reelwise::fuzz

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>
#include <string>

namespace reelwise {

// The time text that a counter display with a fixed number of digits shows
// for a reading (whole seconds in modes 0 and 1, tenths in modes 2 and 3).
// Dots separate hours, minutes, seconds and tenths and take no digit place;
// a one-digit hour field shows "?" above 10 hours. Any mode index outside
// 0..3 gives the empty text.
//   CounterText(cmSigned6, 0)            -> " 0.00.00"
//   CounterText(cmSigned6, 37234)        -> " 10.20.34"
//   CounterText(cmSigned6, 39600)        -> " ?.00.00"
//   CounterText(cmUnsigned6, 360000)     -> "100.00.00"
//   CounterText(cmUnsigned6, -1)         -> "??.??.??"
//   CounterText(cmUnsigned6Tenths, 9)    -> "0.00.00.9"
//   CounterText(cmSigned7Tenths, -1)     -> "-0.00.00.1"
std::string CounterText(int mode, int32_t reading);

}  // namespace reelwise

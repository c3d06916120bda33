// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <string>
#include <vector>

#include "tape/SpeedMeter.h"

namespace reelwise {

// What the Tape window's speed graph draws besides the meter's history:
// its axes' ranges and ticks, and the figure in words for a screen reader.

// An axis from `low` to `high` with its ticks (round values within it),
// `step` apart; empty (low == high, no tick) where there is nothing to show.
struct GraphAxis {
    double low = 0, high = 0;
    double step = 0;
    std::vector<double> ticks;
};

// The speeds' axis, micrometres a second: the points, the fit's band and
// the nominal line all within it, a tenth of its height spare above and
// below, at least a hundredth of the speed (or 0.01 cm/s) high so that a
// steady tape's points do not fill it with their last digit. Its ticks at
// 1, 2 or 5 times a power of ten, 3 to 6 of them.
//   points at 190500, nominal 190500 -> 189357 .. 191643, ticks 189500 190000 190500 191000 191500
GraphAxis SpeedAxis(const SpeedHistory& history);

// The time axis, seconds before the window's end: -window .. 0, ticks as
// the speeds'.
//   TimeAxis(10) -> -10 .. 0, ticks -10 -8 -6 -4 -2 0
GraphAxis TimeAxis(double windowSeconds);

// A tick's label with the decimals its step needs.
//   TickText(190500, 500, 1e-4) -> "19.05"   (um/s shown in cm/s)
//   TickText(-8, 2, 1) -> "-8"
std::string TickText(double value, double step, double scale);

// The figure in words, for a screen reader:
//   "Speed over the last 60 s: 19.03 cm/s, -0.11 % +-0.05 % of 19.05 cm/s; 1 restart"
//   "Speed over the last 10 s: winding back 152.30 cm/s +-0.20 %"
//   "Speed over the last 10 s: standing; 2 restarts"
//   "Speed over the last 10 s: measuring"
std::string SpeedGraphText(const SpeedHistory& history);

}  // namespace reelwise

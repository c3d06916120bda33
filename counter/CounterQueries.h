// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "counter/Counter.h"

namespace reelwise {

// The questions that people who build and calibrate counters ask of the
// counter, answered by its own arithmetic without a window. A start state
// is a reset counter with the parameters (diameter, speed) already taken
// over; the mode is the mode selector's index, -1 for none.

// The ends of the range in which a typed count is kept as typed.
struct CountRange {
    int32_t bottom, top;
};
CountRange KeptCounts(const Counter& start, int mode);

// The roller diameter (whole micrometres, 0..65535000) for which `events`
// (> 0) give the metrage nearest to a target; the smaller diameter on a
// tie. The target is targetScaled / scale micrometres (scale > 0).
// Out of reach when the nearest would be 0 (no roller, which no count
// turns) or the target lies beyond what 65535 mm gives by more than the
// metrage of one micrometre of diameter; the diameter is then the nearer
// end of 1 um and 65535 mm.
struct Calibration {
    uint32_t diameter;  // micrometres
    int64_t metrage;    // micrometres
    bool withinReach = true;
};
Calibration CalibrateDiameter(int32_t events, int64_t targetScaled, int64_t scale);

// A text without the blanks around it, as a time display's text is
// compared with a given one.
//   TrimBlanks(" 0.00.01 ") -> "0.00.01"
constexpr std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// The runs of consecutive counts between the kept range's ends whose time
// display shows `text` (blanks around either ignored), in order.
struct CountRun {
    int32_t first, last;
};
std::vector<CountRun> LocateTime(const Counter& start, int mode, const std::string& text);

}  // namespace reelwise

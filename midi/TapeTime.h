// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>
#include <optional>

#include "midi/TimeCode.h"

namespace reelwise {
struct Counter;
}

namespace reelwise::midi {

// The tape's time as the counter shows it: its metrage over its speed,
// seconds from the counter's zero, not rounded to the display's seconds or
// tenths. None for a speed of 0 or less.
//   TapeSeconds({metrage 1905000 um, speed 19050}) -> 10.0
std::optional<double> TapeSeconds(const Counter& counter);

// The tape's time (seconds from the counter's zero) a time code names, for
// an offset: of the times round the day that the code names, the one
// nearest the tape's time now, so that a DAW's locate 23:59:58:00 with no
// offset goes 2 s before the zero, not 24 h on. None for a code no frame has.
std::optional<double> TapeSecondsOfCode(const TimeCode& code, double offsetSeconds, double tapeSecondsNow);

// The deck's place (its events, as the marks have them) whose counter time
// is `tapeSeconds`, for the counter as it stands with the tape at `here`:
// here moved by the events between the counter's metrage and the time's,
// at the counter's speed and roller. None for a speed or roller of 0, or a
// place further than 10^12 um (1000 km) off.
std::optional<int64_t> PlaceOfTapeSeconds(double tapeSeconds, const Counter& counter, int64_t here);

}  // namespace reelwise::midi

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace reelwise {

// A tape length as sold: a reel size, the tape's kind and its length in
// feet, which is what is printed on the box (1 ft = 304800 um exactly).
struct CommonTapeLength {
    const char* reel;   // "7\""
    const char* kind;   // "long play"
    int32_t feet;
    int64_t Micrometres() const { return int64_t{feet} * 304800; }
};
// The lengths of 5", 7" and 10.5" reels of standard, long and double play
// tape, as boxes state them.
std::span<const CommonTapeLength> CommonTapeLengths();

// The tape that remains: the tape's length less what has run since its
// start (a mark), in micrometres, by the counter's metrage of the events
// run; negative past the end. Its playing time at the tape speed (10 um/s)
// in tenths, truncated; none at a speed of 0. `fits` tells whether a
// recording of `recordingTenths` still fits (when one is given).
//   7" long play (548640000 um), 10000 events run on 37.9 mm:
//     548640000 - 59532941 = 489107059 um, 25674 tenths (42:47.4) at 19.05 cm/s
struct RemainingTape {
    int64_t metrage = 0;            // micrometres
    std::optional<int64_t> tenths;  // playing time
    std::optional<bool> fits;       // the recording fits
};
RemainingTape Remaining(int64_t lengthMicrometres, int64_t startEvents, int64_t hereEvents, uint32_t diameter,
                        int32_t speed, std::optional<int64_t> recordingTenths = std::nullopt);

}  // namespace reelwise

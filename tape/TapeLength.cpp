// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "tape/TapeLength.h"

#include "tape/TapeMarks.h"

namespace reelwise {
namespace {

// Standard play is 1.5 mil tape, long play 1 mil, double play 0.5 mil; a
// 10.5" reel of standard play holds 2500 ft on a NAB hub.
constexpr CommonTapeLength Lengths[] = {
    {"5\"", "standard play", 600},   {"5\"", "long play", 900},      {"5\"", "double play", 1200},
    {"7\"", "standard play", 1200},  {"7\"", "long play", 1800},     {"7\"", "double play", 2400},
    {"10.5\"", "standard play", 2500}, {"10.5\"", "long play", 3600}, {"10.5\"", "double play", 4800},
};

}  // namespace

std::span<const CommonTapeLength> CommonTapeLengths()
{
    return Lengths;
}

RemainingTape Remaining(int64_t lengthMicrometres, int64_t startEvents, int64_t hereEvents, uint32_t diameter,
                        int32_t speed, std::optional<int64_t> recordingTenths)
{
    RemainingTape remaining;
    const Distance run = DistanceBetween(startEvents, hereEvents, diameter, speed);
    // A typed length is at most 10^15 um (a million km): no overflow here.
    remaining.metrage = lengthMicrometres - run.metrage;
    remaining.tenths = PlayingTenths(remaining.metrage, speed);
    if (recordingTenths && remaining.tenths)
        remaining.fits = *recordingTenths <= *remaining.tenths;
    return remaining;
}

}  // namespace reelwise

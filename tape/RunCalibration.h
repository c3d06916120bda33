// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>

namespace reelwise {

// A roller calibrated from a run: the events counted over a known length
// (or a time played at the selected speed, which trusts the deck's speed),
// and the diameter that makes the counter say that length, by the
// counter's own search (the one `reelwise-cli calibrate` uses). The error
// is what the old diameter's metrage was off the known length, in percent
// (positive: it said too much).
//   1000 events over 5.9 m, 37.9 mm before -> 37.561 mm (5900044 um), +0.9033 %
struct RunCalibration {
    bool withinReach = false;  // no diameter from 1 um to 65535 mm gives it
    uint32_t oldDiameter = 0;  // micrometres
    uint32_t newDiameter = 0;
    int64_t oldMetrage = 0;    // what the old diameter said, micrometres
    int64_t newMetrage = 0;    // what the new one says
    double errorPercent = 0;
};

// `events` of either sign (a run back is measured as well), 1 to 2^31 - 1
// in magnitude, and a known length above 0 micrometres; anything else is
// out of reach.
RunCalibration CalibrateFromRun(int64_t events, int64_t knownMicrometres, uint32_t oldDiameter);
// A run of `milliseconds` at `speed` (10 um/s) above 0: the length the
// deck's speed makes of it.
RunCalibration CalibrateFromTimedRun(int64_t events, int64_t milliseconds, int32_t speed, uint32_t oldDiameter);

}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "tape/RunCalibration.h"

#include <limits>

#include "counter/Counter.h"
#include "counter/CounterQueries.h"

namespace reelwise {
namespace {

// The target is targetScaled / scale micrometres, as CalibrateDiameter takes it.
RunCalibration Calibrate(int64_t events, int64_t targetScaled, int64_t scale, uint32_t oldDiameter)
{
    RunCalibration run;
    run.oldDiameter = oldDiameter;
    constexpr int64_t Largest = std::numeric_limits<int32_t>::max();
    // A target above 0 also keeps the division for errorPercent defined. The early result carries
    // only the old diameter, with withinReach still false.
    if (events < -Largest || events > Largest || events == 0 || targetScaled <= 0)
        return run;
    // The check above leaves a magnitude that fits 32 bits, so neither the negation nor the cast
    // can overflow.
    const auto magnitude = static_cast<int32_t>(events < 0 ? -events : events);
    const Calibration found = CalibrateDiameter(magnitude, targetScaled, scale);
    run.withinReach = found.withinReach;
    run.newDiameter = found.diameter;
    run.newMetrage = found.metrage;
    run.oldMetrage = MetrageOfEvents(magnitude, oldDiameter);
    const double target = static_cast<double>(targetScaled) / static_cast<double>(scale);
    // Signed against the target: 6000000 um said for a known 5900000 um gives +1.69 %.
    run.errorPercent = 100 * (static_cast<double>(run.oldMetrage) - target) / target;
    return run;
}

}  // namespace

RunCalibration CalibrateFromRun(int64_t events, int64_t knownMicrometres, uint32_t oldDiameter)
{
    return Calibrate(events, knownMicrometres, 1, oldDiameter);
}

RunCalibration CalibrateFromTimedRun(int64_t events, int64_t milliseconds, int32_t speed, uint32_t oldDiameter)
{
    // T ms at `speed` (10 um/s) is T * speed / 100 um.
    if (speed <= 0 || milliseconds <= 0 || milliseconds > std::numeric_limits<int64_t>::max() / speed)
        return {.oldDiameter = oldDiameter};
    // The division by 100 is left to the scale, so no fraction of a micrometre is lost here: 60000
    // ms at 19050 is 1143000000 / 100, or 11.43 m. The guard above keeps the product within 64
    // bits.
    return Calibrate(events, milliseconds * speed, 100, oldDiameter);
}

}  // namespace reelwise

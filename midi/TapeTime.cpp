// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "midi/TapeTime.h"

#include <cmath>

#include "counter/Counter.h"

namespace reelwise::midi {
namespace {

// Converts between the counter's seconds, time codes and deck places. A time code first becomes
// tape seconds, with the tape's present time settling which day it means; seconds then become a
// place through the counter's speed and roller. Input that gives no usable result yields nullopt.
constexpr double MicrometresPerSpeedUnit = 10;  // the counter's speed is in 10 um/s
constexpr double FarthestMicrometres = 1e12;

}  // namespace

std::optional<double> TapeSeconds(const Counter& counter)
{
    if (counter.FSpeed <= 0)
        return std::nullopt;
    return static_cast<double>(counter.FMetrage) / (counter.FSpeed * MicrometresPerSpeedUnit);
}

std::optional<double> TapeSecondsOfCode(const TimeCode& code, double offsetSeconds, double tapeSecondsNow)
{
    const std::optional<double> seconds = SecondsOfCode(code);
    if (!seconds || !std::isfinite(offsetSeconds) || !std::isfinite(tapeSecondsNow))
        return std::nullopt;
    const double day = static_cast<double>(FramesPerDay(code.rate)) * FrameSeconds(code.rate);
    const double tape = *seconds - offsetSeconds;
    // The rounded quotient is the whole days between the code's time and the tape's. With no
    // offset and the tape at 0, 23:59:58:00 at 25 frames gives 86398 / 86400, which rounds to 1
    // and leaves -2 s.
    return tape - day * std::round((tape - tapeSecondsNow) / day);
}

std::optional<int64_t> PlaceOfTapeSeconds(double tapeSeconds, const Counter& counter, int64_t here)
{
    const double eventLength = EventLength(counter.FDiameter);  // um
    if (counter.FSpeed <= 0 || !(eventLength > 0) || !std::isfinite(tapeSeconds))
        return std::nullopt;
    const double metrage = tapeSeconds * counter.FSpeed * MicrometresPerSpeedUnit;
    const double moved = metrage - static_cast<double>(counter.FMetrage);
    if (std::fabs(metrage) > FarthestMicrometres || std::fabs(moved) > FarthestMicrometres)
        return std::nullopt;
    // Within 10^12 um of each other both fit 2^53 events exactly.
    return here + static_cast<int64_t>(std::llround(moved / eventLength));
}

}  // namespace reelwise::midi

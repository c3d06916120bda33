// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "tape/SimulatedTape.h"

#include <algorithm>
#include <cmath>

namespace reelwise {

SimulatedTape::SimulatedTape(const Counter& roller, int64_t length, int32_t speed, double driftPercent, bool back,
                             int64_t startCount)
    : roller_(roller),
      length_(std::max<int64_t>(length, 0)),
      umPerSecond_(speed * 10.0 * (1 + driftPercent / 100)),
      back_(back),
      start_(startCount)
{
}

double SimulatedTape::Duration() const
{
    return umPerSecond_ > 0 ? static_cast<double>(length_) / umPerSecond_ : 0;
}

int64_t SimulatedTape::MetrageAt(double seconds) const
{
    const double metrage = std::max(0.0, seconds) * umPerSecond_;
    if (!(metrage < static_cast<double>(length_)))
        return length_;
    return static_cast<int64_t>(metrage);
}

int64_t SimulatedTape::CountAt(double seconds) const
{
    const int64_t events = roller_.MetrageToEvents(MetrageAt(seconds));
    // Wraps as the board's 64-bit register does.
    return static_cast<int64_t>(back_ ? static_cast<uint64_t>(start_) - static_cast<uint64_t>(events)
                                      : static_cast<uint64_t>(start_) + static_cast<uint64_t>(events));
}

uint32_t SimulatedTape::EdgeMicrosecondsAt(double seconds) const
{
    // The edge came when the tape had run the events' length (the
    // counter's truncations shift it by less than a micrometre, a fraction
    // of a microsecond at any speed).
    const int64_t events = roller_.MetrageToEvents(MetrageAt(seconds));
    const double eventLength = EventLength(roller_.FDiameter);
    const double micros = umPerSecond_ > 0 ? static_cast<double>(events) * eventLength / umPerSecond_ * 1e6 : 0;
    if (!std::isfinite(micros) || micros < 0)
        return 0;
    return static_cast<uint32_t>(std::fmod(std::floor(micros), 4294967296.0));
}

}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "tape/SimulatedTape.h"

#include <algorithm>
#include <cmath>

#include "tape/PackGeometry.h"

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

int64_t SimulatedTape::RollerMetrage(int64_t metrage) const
{
    if (slip_.length <= 0 || metrage < slip_.at)
        return metrage;
    return std::max(slip_.at, metrage - slip_.length);
}

int64_t SimulatedTape::CountAt(double seconds) const
{
    const int64_t events = roller_.MetrageToEvents(RollerMetrage(MetrageAt(seconds)));
    // Wraps as the board's 64-bit register does.
    return static_cast<int64_t>(back_ ? static_cast<uint64_t>(start_) - static_cast<uint64_t>(events)
                                      : static_cast<uint64_t>(start_) + static_cast<uint64_t>(events));
}

uint32_t SimulatedTape::EdgeMicrosecondsAt(double seconds) const
{
    // The edge came when the tape had run the events' length (the
    // counter's truncations shift it by less than a micrometre, a fraction
    // of a microsecond at any speed).
    const int64_t events = roller_.MetrageToEvents(RollerMetrage(MetrageAt(seconds)));
    double metrage = static_cast<double>(events) * EventLength(roller_.FDiameter);
    // After a slip the roller's events lag the tape by the slip's length.
    if (slip_.length > 0 && metrage > static_cast<double>(slip_.at))
        metrage += static_cast<double>(slip_.length);
    return Microseconds(umPerSecond_ > 0 ? metrage / umPerSecond_ : 0);
}

uint32_t SimulatedTape::Microseconds(double seconds)
{
    const double micros = seconds * 1e6;
    if (!std::isfinite(micros) || micros < 0)
        return 0;
    return static_cast<uint32_t>(std::fmod(std::floor(micros), 4294967296.0));
}

double SimulatedTape::StartRadius() const
{
    // The pack's length wound on the hub: pi (r0^2 - hub^2) = thickness * length.
    return PackRadius(static_cast<double>(pack_->length), pack_->hubDiameter / 2.0, pack_->thickness);
}

double SimulatedTape::ReelTurns(double signedMetrage) const
{
    // The spiral: a radius r0 at the start, shrinking by the thickness a
    // turn as the tape leaves (r0^2 - r^2 = thickness * metrage / pi).
    const double hub = pack_->hubDiameter / 2.0;
    const double t = pack_->thickness;
    const double r0 = StartRadius();
    const double squared = std::max(hub * hub, SquaredRadiusAfter(r0, signedMetrage, t));
    return (r0 - std::sqrt(squared)) / t;
}

std::optional<uint32_t> SimulatedTape::ReelTurnsAt(double seconds) const
{
    if (!pack_ || !(pack_->thickness > 0))
        return std::nullopt;
    const double run = static_cast<double>(MetrageAt(seconds));
    const double turns = ReelTurns(back_ ? -run : run) + pack_->phase;
    // A pulse each time the mark passes the sensor, whichever way it turns.
    const double passed = std::abs(std::floor(turns) - std::floor(pack_->phase));
    return static_cast<uint32_t>(std::fmod(passed, 4294967296.0));
}

double SimulatedTape::PulseSeconds(uint32_t turns) const
{
    if (!pack_ || umPerSecond_ <= 0)
        return 0;
    // The angle (turns from the start) at which the mark passes the n-th
    // time, and the tape run to it along the spiral.
    const double n = turns;
    const double angle = back_ ? -(n - 1 + pack_->phase) : n - pack_->phase;
    const double signedMetrage = TapeOfTurns(StartRadius(), angle, pack_->thickness);
    return std::abs(signedMetrage) / umPerSecond_;
}

}  // namespace reelwise

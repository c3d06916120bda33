// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "sim/Transport.h"

#include <algorithm>
#include <cmath>

namespace reelwise::sim {

namespace {

// The wind's speed with `taking` the radius of the reel that pulls and
// `giving` that of the reel that gives (micrometres), before the cap.
double WindSpeed(const Transport::Settings& s, double taking, double giving)
{
    if (giving <= 0)
        return 0;
    const double speed = s.windOmega * taking * (1 - s.backTension * taking / giving);
    return std::clamp(speed, 0.0, s.windCap);
}

// Moves `from` toward `to` by at most `step`.
double Toward(double from, double to, double step)
{
    if (from < to)
        return std::min(to, from + step);
    return std::max(to, from - step);
}

}  // namespace

Transport::Transport(const Settings& settings) : settings_(settings) {}

double Transport::PlaySpeed() const
{
    return settings_.nominalSpeed * (1 + settings_.driftPercent / 100);
}

double Transport::TargetSpeed(double supplyRadius, double takeupRadius) const
{
    switch (command_) {
    case TransportCommand::Play:
        return PlaySpeed();
    case TransportCommand::WindForward:
        return WindSpeed(settings_, takeupRadius, supplyRadius);
    case TransportCommand::WindBack:
        return -WindSpeed(settings_, supplyRadius, takeupRadius);
    case TransportCommand::Stop:
    case TransportCommand::Pause:
        break;
    }
    return 0;
}

double Transport::WindBraking(double speed, double supplyRadius, double takeupRadius) const
{
    double braking = settings_.windBraking;
    const double larger = std::max(supplyRadius, takeupRadius);
    if (settings_.brakingRadius > 0 && larger > 0)
        braking *= settings_.brakingRadius / larger;
    if (speed < 0)
        braking *= settings_.backBrakingPercent / 100;
    return braking;
}

double Transport::Next(double speed, double seconds, double supplyRadius, double takeupRadius) const
{
    const double target = TargetSpeed(supplyRadius, takeupRadius);
    const double play = std::abs(PlaySpeed());
    // A tape no faster than play is held by the capstan and pinch roller:
    // it starts and stops on their ramps. A faster one is on the reels'
    // motors and brakes.
    const double playRise = play / settings_.playRiseSeconds;     // um/s^2
    const double playFall = play / settings_.pauseFallSeconds;    // um/s^2
    const bool reverses = speed * target < 0;
    if (reverses || std::abs(target) < std::abs(speed)) {
        // Slowing: the pinch roller's stop near play speed, the brakes beyond.
        const double braking =
            std::abs(speed) <= play * 1.1 ? playFall : WindBraking(speed, supplyRadius, takeupRadius);
        return Toward(speed, reverses ? 0.0 : target, braking * seconds);
    }
    const double rise = command_ == TransportCommand::Play ? playRise : settings_.windAcceleration;
    return Toward(speed, target, rise * seconds);
}

}  // namespace reelwise::sim

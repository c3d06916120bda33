// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "sim/ReelPack.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "sim/SimRandom.h"

namespace reelwise::sim {

namespace {

// The tape in the first `fraction` of a turn that starts at `radius` and
// grows by `pitch` over the turn: 2 pi (r f + p f^2 / 2).
double TapeInTurn(double radius, double pitch, double fraction)
{
    return 2 * std::numbers::pi * (radius * fraction + pitch * fraction * fraction / 2);
}

}  // namespace

ReelPack::ReelPack(const Settings& settings) : settings_(settings)
{
    if (!(settings.pitch > 0) || !(settings.hubDiameter > 0) || !(settings.length >= 0) ||
        !(std::abs(settings.pitchRandomPercent) < 50) || !(settings.pitchSlopePercent > -50))
        throw std::invalid_argument("a reel pack needs a hub, a pitch and a length");
    SimRandom random(settings.seed);
    double start = 0;
    double radius = HubRadius() + settings.pitch / 2;
    const double spread = settings.pitchRandomPercent / 100;
    // One turn past the tape's end, so that every length has its turn.
    while (true) {
        const double along = settings.length > 0 ? start / settings.length : 0;
        const double pitch = settings.pitch * (1 + settings.pitchSlopePercent / 100 * along) *
                             (1 + random.Between(-spread, spread));
        turns_.push_back({start, radius, pitch});
        if (start > settings.length)
            break;
        start += TapeInTurn(radius, pitch, 1);
        radius += pitch;
    }
}

size_t ReelPack::TurnOf(double fromHub) const
{
    const double at = std::clamp(fromHub, 0.0, settings_.length);
    // The last turn that starts at or before `at`.
    const auto next = std::upper_bound(turns_.begin(), turns_.end(), at,
                                       [](double value, const Turn& turn) { return value < turn.start; });
    return static_cast<size_t>(next - turns_.begin()) - 1;
}

double ReelPack::FractionIn(size_t turn, double fromHub) const
{
    const Turn& t = turns_[turn];
    const double into = std::clamp(fromHub, 0.0, settings_.length) - t.start;
    // Solves pi p f^2 + 2 pi r f = into for f.
    const double a = std::numbers::pi * t.pitch, b = 2 * std::numbers::pi * t.radius;
    return std::clamp(2 * into / (b + std::sqrt(b * b + 4 * a * into)), 0.0, 1.0);
}

double ReelPack::TurnsAt(double fromHub) const
{
    const size_t turn = TurnOf(fromHub);
    return static_cast<double>(turn) + FractionIn(turn, fromHub);
}

double ReelPack::RadiusAt(double fromHub) const
{
    const size_t turn = TurnOf(fromHub);
    return turns_[turn].radius + turns_[turn].pitch * FractionIn(turn, fromHub);
}

double ReelPack::PitchAt(double fromHub) const
{
    return turns_[TurnOf(fromHub)].pitch;
}

}  // namespace reelwise::sim

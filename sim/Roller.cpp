// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "sim/Roller.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace reelwise::sim {

namespace {

constexpr double EventAngle = 2 * std::numbers::pi / Roller::EventsPerTurn;  // radians

}  // namespace

Roller::Roller(const Settings& settings) : settings_(settings)
{
    // An axis off by the radius or more would turn the roller backwards.
    if (!(settings.diameter > 0) || !(std::abs(settings.eccentricity) < settings.diameter / 4))
        throw std::invalid_argument("a roller needs a diameter and an axis near its centre");
}

double Roller::Boundary(int64_t k) const
{
    const double theta = EventAngle * static_cast<double>(k);
    return settings_.diameter / 2 * theta + settings_.eccentricity * std::sin(theta);
}

int64_t Roller::CountAt(double surface) const
{
    // The even roller's count first; an uneven one's is within one of it.
    int64_t k = static_cast<int64_t>(std::floor(surface / (settings_.diameter / 2 * EventAngle)));
    while (Boundary(k) > surface)
        --k;
    while (Boundary(k + 1) <= surface)
        ++k;
    return k;
}

void Roller::Move(double tape, std::vector<Crossing>& crossings)
{
    if (tape == 0)
        return;
    // A slip takes the move's first part: the roller stands, then turns.
    const double slipped = std::min(slipLeft_, std::abs(tape));
    slipLeft_ -= slipped;
    const double start = std::abs(tape) > 0 ? slipped / std::abs(tape) : 0;
    const double run = tape > 0 ? tape - slipped : tape + slipped;
    if (run == 0)
        return;
    const double from = surface_, to = surface_ + run;
    const int64_t target = CountAt(to);
    // Each boundary passed, in order; going back, boundary k passed makes
    // the count k - 1.
    while (count_ != target) {
        const int64_t boundary = target > count_ ? count_ + 1 : count_;
        const double fraction = start + (1 - start) * (Boundary(boundary) - from) / (to - from);
        count_ = target > count_ ? count_ + 1 : count_ - 1;
        crossings.push_back({std::clamp(fraction, 0.0, 1.0), count_});
    }
    surface_ = to;
}

}  // namespace reelwise::sim

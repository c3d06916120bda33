// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

namespace reelwise {

// The pack of tape on a reel as a spiral wound on the hub: each turn puts
// one pitch (the tape and the air wound in with it) on the radius, so the
// tape a pack holds is its ring's area over the pitch, pi (r^2 - h^2) / t.
// Radii, lengths and pitches in micrometres.
//   TapeOnPack(85000.0 * 85000.0, 30000, 50) -> 3.9741e8 (397 m: a 7" reel's pack)
//   PackRadius(3.9741147e8, 30000, 50)      -> 85000.0

// The tape on a pack whose radius squared is `squaredRadius`, down to a hub
// of radius `hubRadius`; the squared radius is taken as it is, so a radius
// carried along the spiral needs no square root.
inline double TapeOnPack(double squaredRadius, double hubRadius, double pitch)
{
    return std::numbers::pi * (squaredRadius - hubRadius * hubRadius) / pitch;
}

// The inverse: the radius of a pack that holds `tape` on the hub (the hub's
// own where it holds none; 0 for a negative pack below a hub of 0).
inline double PackRadius(double tape, double hubRadius, double pitch)
{
    return std::sqrt(std::max(0.0, hubRadius * hubRadius + tape * pitch / std::numbers::pi));
}

// A pack of `radius` once `run` of its tape has left it (negative: wound
// on), as its squared radius: r^2 falls by t / pi a micrometre of tape.
inline double SquaredRadiusAfter(double radius, double run, double pitch)
{
    return radius * radius - pitch * run / std::numbers::pi;
}

// The tape that leaves a pack of `radius` while the reel turns `turns`
// (signed): the spiral's arc, r theta - t theta^2 / (4 pi) for an angle
// theta in radians.
inline double TapeOfTurns(double radius, double turns, double pitch)
{
    const double theta = 2 * std::numbers::pi * turns;
    return radius * theta - pitch * theta * theta / (4 * std::numbers::pi);
}

}  // namespace reelwise

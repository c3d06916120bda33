// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace reelwise::sim {

// A pack of tape wound on a hub, turn by turn from the hub out. Each turn
// is a spiral whose radius grows by that turn's pitch (the tape's
// thickness plus the air between layers, micrometres a turn); the radius
// is the tape's centre line, the first turn's half a pitch off the hub.
//
// The pitch varies along the tape: linearly from the hub's end to the
// rim's by PitchSlopePercent (a pack wound at a tension that changed), and
// each turn at random by up to +-PitchRandomPercent of that (an uneven
// wind), the same draw for a seed:
//     pitch(turn i) = pitch (1 + slope l_i / L) (1 + u_i),  u_i in [-rand, rand)
// with l_i the tape from the hub to the turn and L the pack's whole tape.
//
// Lengths along the tape here are measured from the hub's end.
class ReelPack {
public:
    struct Settings {
        double hubDiameter = 60000;        // um: a 7" plastic reel
        double length = 540e6;             // um of tape: 540 m, a 7" reel of 35 um tape
        double pitch = 35;                 // um a turn at the hub's end
        double pitchSlopePercent = 0;      // the rim's end's pitch off the hub's end's, percent
        double pitchRandomPercent = 0;     // each turn's own, +- percent
        uint64_t seed = 1;
    };

    explicit ReelPack(const Settings& settings);

    double Length() const { return settings_.length; }
    double HubRadius() const { return settings_.hubDiameter / 2; }
    // The turns wound from the hub up to `fromHub` micrometres of tape
    // (fractional), the pack's radius there and the pitch of that turn.
    double TurnsAt(double fromHub) const;
    double RadiusAt(double fromHub) const;
    double PitchAt(double fromHub) const;
    // The whole pack's turns.
    double Turns() const { return TurnsAt(settings_.length); }

private:
    struct Turn {
        double start;   // um of tape from the hub to this turn's start
        double radius;  // um, the centre line's at its start
        double pitch;   // um
    };
    // The turn holding `fromHub` and how far into it (0 to 1).
    size_t TurnOf(double fromHub) const;
    double FractionIn(size_t turn, double fromHub) const;

    Settings settings_;
    std::vector<Turn> turns_;
};

}  // namespace reelwise::sim

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>
#include <vector>

namespace reelwise::sim {

// The counter's roller, turned by the tape, with its chopper disc: 20
// events a turn, counted by a quadrature decoder (up forward, down back).
//
// The roller's surface follows the tape except while it slips: a slip asked
// for lets the next `tape` micrometres of tape pass while the roller
// stands. A roller off its axis by `eccentricity` (micrometres) turns
// unevenly: at angle theta its surface has run
//     s = R theta + e sin theta
// (R its radius): each event's length is off the mean by up to e / R of
// itself, and a whole turn is exact. A 20 um eccentricity on 37.9 mm is
// 0.1 % of an event.
// Event k (its boundary) lies where theta = 2 pi k / 20; the count is the
// last boundary passed, floor(20 theta / 2 pi), in either direction.
class Roller {
public:
    static constexpr int EventsPerTurn = 20;

    struct Settings {
        double diameter = 37900;   // um, the roller's true diameter
        double eccentricity = 0;   // um, its axis off its centre
    };

    // An event's boundary passed: where in the move (0 to 1) and the count
    // after it.
    struct Crossing {
        double fraction;
        int64_t count;
    };

    explicit Roller(const Settings& settings);

    // The tape moved by `tape` micrometres: the events passed, in order,
    // appended to `crossings`.
    void Move(double tape, std::vector<Crossing>& crossings);
    // The roller stands while the next `tape` micrometres pass.
    void Slip(double tape) { slipLeft_ += tape; }

    int64_t Count() const { return count_; }
    double Surface() const { return surface_; }

private:
    // The surface run at event boundary k.
    double Boundary(int64_t k) const;
    // The count where the surface has run `surface`.
    int64_t CountAt(double surface) const;

    Settings settings_;
    double surface_ = 0;  // um the roller's surface has run, from its start
    int64_t count_ = 0;
    double slipLeft_ = 0;
};

}  // namespace reelwise::sim

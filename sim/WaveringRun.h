// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "sim/Roller.h"
#include "sim/SensorBoard.h"
#include "sim/SimulatedLine.h"

namespace reelwise::sim {

// A tape running at one speed as a real deck runs it: the speed wavers by
// a slow wow and a fast flutter,
//     v(t) = speed (1 + wow sin(2 pi wowHz t) + flutter sin(2 pi flutterHz t))
// so the tape has run, t seconds after the start,
//     x(t) = speed (t + wow (1 - cos(2 pi wowHz t)) / (2 pi wowHz)
//                     + flutter (1 - cos(2 pi flutterHz t)) / (2 pi flutterHz))
// micrometres; wow and flutter are fractions of the speed (0.005: 0.5 %).
struct WaveringTape {
    double speed = 190500;    // um/s, the mean
    double wow = 0;
    double wowHz = 0.5;
    double flutter = 0;
    double flutterHz = 25;

    // Micrometres run `seconds` after the start, as above.
    double Run(double seconds) const;
};

// The counts of such a tape as they reach the computer: the tape turns the
// counter's roller, whose edges a sensor board counts and sends over its
// link (sim/SensorBoard.h: its clock off, its interrupts late, lines merged
// when the link has no room, each late by the USB's latency). The board
// starts at the run's start, its first line the count it starts from.
//
// An even arrival, one line per count exactly at its edge, is the same run
// with no wavering, no jitter, no latency and a link with room to spare
// (see EvenBoard).
class WaveringRun {
public:
    static constexpr double StepSeconds = 0.0001;  // 100 us: a count's edge placed within it, linearly

    struct Settings {
        WaveringTape tape;
        Roller::Settings roller;
        SensorBoard::Settings board;
    };

    // Each edge as the tape passes it: true seconds from the start and the
    // roller's count after it (the board's count less its start).
    using EdgeSink = std::function<void(double seconds, int64_t rollerCount)>;

    explicit WaveringRun(const Settings& settings);

    // Runs to `seconds`, handing `lines` every line that arrived by then,
    // in order, and `edges` (where given) every edge passed.
    void RunUntil(double seconds, const LineSink& lines, const EdgeSink& edges = {});

    double Now() const { return now_; }
    const Settings& Parameters() const { return settings_; }

private:
    Settings settings_;
    Roller roller_;
    SensorBoard board_;
    double now_ = 0;
    std::vector<Roller::Crossing> crossings_;
};

// A board whose lines come one per count, at its edge: no latency, no
// jitter, a link that is never full, its clock the true one.
SensorBoard::Settings EvenBoard();

}  // namespace reelwise::sim

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "sim/SimRandom.h"
#include "sim/SimulatedLine.h"

namespace reelwise::sim {

// The sensor board as the example firmware behaves (examples/
// quadrature-counter/): it counts the roller's events and the supply
// reel's pulses, and prints over its serial link
//   - at each reel pulse, a line of its own with the count and the time at
//     the pulse, before anything else;
//   - otherwise the latest count with the time of its last edge, whenever
//     it moved and the link has room: a count that waits is replaced by a
//     newer one, so lines merge in a fast wind;
// the reel's turns on every line from the first pulse on.
//
// Its clock: micros() = (t (1 + ppm 1e-6) 1e6 + offset) mod 2^32 for the
// true time t (seconds), in steps of MicrosResolution, as an Uno's timer
// gives it; an edge's or a pulse's time is read by an interrupt late by
// 0 to `jitterMicros`. The link takes a line per 1 / linesPerSecond; a
// line reaches the computer after its transmission and a USB latency
// uneven between the two bounds, never before the line ahead of it.
class SensorBoard {
public:
    static constexpr double MicrosResolution = 4;  // us, an Uno's micros() at 16 MHz

    struct Settings {
        double clockPpm = 0;              // the board's clock fast by this (ppm)
        uint32_t clockOffset = 7000000;   // us on its register at the simulation's start
        double jitterMicros = 8;          // an interrupt's latency, at most (us)
        double linesPerSecond = 400;      // the link's room: 115200 baud for ~28-byte lines
        int bareEvery = 0;                // every Nth count line without its time (0: none)
        bool countWraps32 = false;        // a 32-bit count register
        bool wiredBackwards = false;      // A and B swapped: the count runs down forward
        bool reelSensor = true;           // a reel sensor on the supply reel
        int64_t startCount = 0;           // the count at the start
        double quietNoteSeconds = 0;      // "# alive" after so long without a line, as the firmware says it (0: never)
        double latencyLow = 0.001;        // s, USB
        double latencyHigh = 0.016;       // s
        uint64_t seed = 2;
    };

    explicit SensorBoard(const Settings& settings);
    const Settings& Parameters() const { return settings_; }

    // The board's clock register at true time `seconds`.
    uint32_t Micros(double seconds) const;

    // The board starts at `seconds`: its first count is sent at once.
    void Start(double seconds);
    // The roller's count became `rollerCount` at `seconds`.
    void Edge(double seconds, int64_t rollerCount);
    // The reel sensor pulsed at `seconds`.
    void Pulse(double seconds);
    // The decoder missed `events` of the next edges' (a count short by them).
    void Lose(int64_t events) { lost_ += events; }
    // The board says `text` (a line of its own, its end left out) at
    // `seconds`: it goes out ahead of any count that waits. With
    // `thenCount`, its count follows at once, moved or not (a drive's
    // first command asks for it: a standing tape's board sends none).
    void Say(double seconds, std::string text, bool thenCount = false);
    // The link sends what it has room for up to `seconds`.
    void Until(double seconds);

    // The next line that arrived by `seconds`, taken from the board.
    std::optional<SimulatedLine> Arrived(double seconds);

    uint32_t ReelTurns() const { return turns_; }

private:
    int64_t BoardCount(int64_t rollerCount) const;
    bool HasLine() const;
    void Send(double seconds);
    void Deliver(double sentSeconds, SimulatedLine line);

    Settings settings_;
    SimRandom random_;
    int64_t count_ = 0;
    uint32_t edgeMicros_ = 0;
    uint32_t turns_ = 0;
    int64_t pulseCount_ = 0;
    uint32_t pulseMicros_ = 0;
    int64_t lost_ = 0;
    int64_t sentCount_ = 0;
    uint32_t sentTurns_ = 0;
    bool first_ = true;
    bool started_ = false;
    int64_t countLines_ = 0;
    double linkFree_ = 0;       // s, when the link takes its next line
    double lastArrival_ = 0;    // s
    std::deque<SimulatedLine> lines_;
    std::deque<std::string> said_;  // the board's words, waiting for the link
};

}  // namespace reelwise::sim

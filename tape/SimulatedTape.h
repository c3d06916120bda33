// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>
#include <optional>

#include "counter/Counter.h"

namespace reelwise {

// The tape that `reelwise-cli simulate` plays: a roller of the counter's
// diameter turned by a tape that runs a length at a speed, forward or
// back, as a board on that roller counts it. The speed is the selected one
// off by `driftPercent` (a deck that runs fast or slow): 19.05 cm/s at
// +0.5 % runs at 19.14525 cm/s.
//
// With a pack, the tape comes off a supply reel whose sensor gives a pulse
// a turn: the pack is a spiral of the tape's thickness on the hub, and the
// board counts the reel's pulses. A slip makes the roller stand while a
// length of tape runs past it, as a roller that lost its grip.
struct SimulatedPack {
    uint32_t hubDiameter = 0;  // micrometres
    double thickness = 0;      // micrometres
    int64_t length = 0;        // micrometres of tape on the reel at the start
    double phase = 0.3;        // of a turn: where the reel's mark stands at the start
};
struct SimulatedSlip {
    int64_t at = 0;      // micrometres of tape run when the roller slips
    int64_t length = 0;  // micrometres of tape that pass it uncounted
};

class SimulatedTape {
public:
    // `length` in micrometres (0 or more); `speed` in 10 um/s (above 0).
    SimulatedTape(const Counter& roller, int64_t length, int32_t speed, double driftPercent, bool back,
                  int64_t startCount);

    // The tape's run speed, micrometres a second.
    double MicrometresPerSecond() const { return umPerSecond_; }
    // Seconds until the whole length has run.
    double Duration() const;
    // The tape run at a time (s from the start), micrometres truncated, at
    // most the length.
    int64_t MetrageAt(double seconds) const;
    // The board's count at a time: its start count and the events of the
    // metrage run, by the counter's own arithmetic.
    int64_t CountAt(double seconds) const;
    // When the board's count became what it is at `seconds` (the edge of
    // its latest event), in microseconds of a 32-bit register that started
    // at 0 with the tape and wraps: what a board that stamps each count
    // with its edge's time sends.
    uint32_t EdgeMicrosecondsAt(double seconds) const;

    void SetPack(const SimulatedPack& pack) { pack_ = pack; }
    void SetSlip(const SimulatedSlip& slip) { slip_ = slip; }
    // The reel's pulses counted by a time; none without a pack.
    std::optional<uint32_t> ReelTurnsAt(double seconds) const;
    // When the reel's pulses became `turns` (1 or more).
    double PulseSeconds(uint32_t turns) const;
    // A time as the board's 32-bit microseconds.
    static uint32_t Microseconds(double seconds);

private:
    // The tape that has run past the roller by a tape run (micrometres).
    int64_t RollerMetrage(int64_t metrage) const;
    // The pack's radius at the start (micrometres), from its length.
    double StartRadius() const;
    // The reel's angle in turns, from the start, after a tape run (signed:
    // back is negative).
    double ReelTurns(double signedMetrage) const;

    Counter roller_;
    int64_t length_;
    double umPerSecond_;
    bool back_;
    int64_t start_;
    std::optional<SimulatedPack> pack_;
    SimulatedSlip slip_;
};

}  // namespace reelwise

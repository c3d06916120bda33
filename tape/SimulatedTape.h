// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>

#include "counter/Counter.h"

namespace reelwise {

// The tape that `reelwise-cli simulate` plays: a roller of the counter's
// diameter turned by a tape that runs a length at a speed, forward or
// back, as a board on that roller counts it. The speed is the selected one
// off by `driftPercent` (a deck that runs fast or slow): 19.05 cm/s at
// +0.5 % runs at 19.14525 cm/s.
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

private:
    Counter roller_;
    int64_t length_;
    double umPerSecond_;
    bool back_;
    int64_t start_;
};

}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>
#include <optional>

#include "counter/Counter.h"

namespace reelwise {

// Moves the counter along with a roller sensor. The board's count is
// absolute, so a lost line costs nothing: the first count after the port
// opens is the reference, and each later one moves the counter by its
// difference from the one before, through the counter's own step and wrap
// rules, as the step buttons do. A difference of up to 65535 events (the
// largest large step) is one step; a larger one is steps of 65535 events
// and one of the rest, so that the counter wraps at every limit it passes,
// as the hardware counter does. A difference beyond 2^31 events, which no
// roller makes between two lines, is no movement: that count becomes the
// new reference (a board that restarted, a glitch). The board's count is
// taken as a 64-bit register: from its largest value to its lowest is one
// event on.
//   reference 1000, then 1001    -> StepEvents(+1)
//   reference 0, then 70000      -> StepEvents(+65535), StepEvents(+4465)
class SensorCounter {
public:
    static constexpr int64_t LargestStep = 65535;               // events
    static constexpr int64_t LargestMovement = int64_t{1} << 31;  // events

    enum class Taken { Reference, Moved, NewReference };

    // Takes the board's count and moves `counter` in `mode` by its
    // difference. Throws what a step throws (a speed of 0): the count is
    // taken all the same, so that it is never applied twice.
    Taken Take(int64_t count, Counter& counter, int mode);

    // A new connection: its first count is a reference again.
    void Restart() { last_.reset(); }
    bool HasReference() const { return last_.has_value(); }

private:
    std::optional<int64_t> last_;
};

}  // namespace reelwise

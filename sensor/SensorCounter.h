// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "counter/Counter.h"

namespace reelwise {

// A count the board sent, as the counter takes it: `reference` when it
// begins anew (the first count of a connection, the first after the
// board's start note), so that it moves nothing.
// It carries when it came: the board's own time where its line had one
// (microseconds of a 32-bit register), and its arrival on the computer.
struct SensorCount {
    int64_t count = 0;
    bool reference = false;
    std::optional<uint32_t> boardMicroseconds = std::nullopt;
    std::chrono::steady_clock::time_point arrival{};
    std::optional<uint32_t> reelTurns = std::nullopt;  // the supply reel's turns, with a reel sensor

    // The same count as the board sent it; its arrival is the computer's.
    bool operator==(const SensorCount& other) const
    {
        return count == other.count && reference == other.reference && boardMicroseconds == other.boardMicroseconds &&
               reelTurns == other.reelTurns;
    }
};

// Moves the counter along with a roller sensor. The board's count is
// absolute, so a lost line costs nothing: the first count after the port
// opens is the reference, and each later one moves the counter by its
// difference from the one before, through the counter's own step and wrap
// rules, as the step buttons do.
//
// A difference of 0 is no step: no event came, so the display does not
// change, as the hardware counter's does not (a step of 0 would wrap a
// state that a new diameter left past a limit). A larger difference is cut
// into steps of at most LargestStep events (65535, the largest large step)
// and at most half the mode's range in events, so that every step passes
// at most one limit and the counter wraps at every limit it passes, for
// every roller; the full steps come first, then one of the rest (none for
// an exact multiple). A difference of more than 2^31 events, which no
// roller makes between two lines, is no movement: that count becomes the
// new reference (a board that restarted, a glitch); 2^31 itself moves. The
// board's count is taken as a 64-bit register: from its largest value to
// its lowest is one event on.
//   reference 1000, then 1001    -> StepEvents(+1)
//   reference 0, then 70000      -> StepEvents(+65535), StepEvents(+4465)
class SensorCounter {
public:
    static constexpr int64_t LargestStep = 65535;                 // events
    static constexpr int64_t LargestMovement = int64_t{1} << 31;  // events

    enum class Taken { Reference, Moved, NewReference };

    // Takes the board's count and moves `counter` in `mode` by its
    // difference. Every step is made even when one throws (a speed of 0
    // moves the count and the metrage, then fails at the reading); the
    // first error is thrown after the last step, and the count is taken
    // all the same, so that it is never applied twice.
    Taken Take(int64_t count, Counter& counter, int mode);
    Taken Take(const SensorCount& count, Counter& counter, int mode);

    // The events the last count moved the tape by (its difference from the
    // count before): 0 for a reference. The tape's own position follows
    // these, unwrapped, beside the counter.
    int64_t Moved() const { return moved_; }

    // A new connection: its first count is a reference again.
    void Restart() { last_.reset(); }
    bool HasReference() const { return last_.has_value(); }

    // The largest step that passes at most one of the mode's limits.
    static int64_t StepFor(const Counter& counter, int mode);

    // Moves `counter` by `events` (|events| <= LargestMovement) in steps
    // of at most `largest`, the full ones first; every step is made, and
    // the first error is thrown after the last.
    static void StepBy(Counter& counter, int64_t events, int64_t largest, int mode);

private:
    // StepFor, kept for the roller and mode it was found for: it divides.
    int64_t LargestStepNow(const Counter& counter, int mode);

    std::optional<int64_t> last_;
    int64_t moved_ = 0;
    uint32_t stepDiameter_ = 0;
    int stepMode_ = 0;
    int64_t step_ = 0;  // 0: not found yet
};

}  // namespace reelwise

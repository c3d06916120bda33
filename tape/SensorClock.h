// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>
#include <optional>

namespace reelwise {

// One clock for a sensor's counts, in seconds: the board's own where it
// sends its time with a count (microseconds of a 32-bit register that
// wraps every 71.6 minutes, as an Arduino's micros() does), which knows
// when an event came to the microsecond; the count's arrival on the
// computer where it does not, which a port's buffering and the system's
// scheduling delay by a few milliseconds.
//
// The board's time is taken as the time since its count before, added to
// the clock: a wrap of its register is one step on. The clock takes up the
// board's time anew, from the arrival, at the first count, after Restart
// (a new connection, the board's start), after a count without the
// board's time, and after a pause longer than half the register's range
// (the register may have wrapped more than once).
class SensorClock {
public:
    static constexpr double LongestBoardStep = 2147.483648;  // seconds: 2^31 us

    // The time of a count that arrived at `arrival` (seconds on the
    // computer's steady clock).
    double TimeOf(double arrival, std::optional<uint32_t> boardMicroseconds);
    // The clock's time now, for a computer's time now: the last count's
    // time and the time since its arrival.
    double Now(double arrival) const;
    void Restart() { last_.reset(); }

private:
    struct Last {
        double time, arrival;
        std::optional<uint32_t> board;
    };
    std::optional<Last> last_;
};

}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>
#include <optional>

#include "tape/ClockRate.h"

namespace reelwise {

// One clock for a sensor's counts, in seconds: the board's own where it
// sends its time with a count (microseconds of a 32-bit register that
// wraps every 71.6 minutes, as an Arduino's micros() does), which knows
// when an event came to the microsecond; the count's arrival on the
// computer where it does not, which a port's buffering and the system's
// scheduling delay by a few milliseconds.
//
// The board's time is taken as the time since its timed count before,
// added to the clock: a wrap of its register is one step on. The clock
// takes up the board's time anew, from the arrival (never going back), at
// the first count, after Restart (a new connection, the board's start),
// and after a pause longer than half the register's range (the register
// may have wrapped more than once). A count without the board's time, from
// a board that sends it, has no time: its arrival is not when its event
// came, and the board's time base holds across it. Only after
// BoardSilentAfter seconds of such counts and none with the time (a board
// that no longer sends it) do the arrivals become the clock.
//
// Two of the board's readings may come a little out of turn, each late by
// its own interrupt's latency: a reel's pulse just after an edge may read
// a few microseconds before the edge's line ahead of it. A step back
// of at most BoardStepBack is such a pair, not a wrap of the register 71
// minutes on: the clock holds (never going back) and the board's time base
// follows the register, so the counts after it keep their times.
//
// Beside it the board's clock rate is measured against the arrivals
// (ClockRateFit): the clock's seconds are the board's, and Rate() says how
// many true seconds each one is.
class SensorClock {
public:
    static constexpr double LongestBoardStep = 2147.483648;  // seconds: 2^31 us
    static constexpr double BoardSilentAfter = 5;            // seconds
    // Far beyond any interrupt's latency on a board (microseconds at
    // 16 MHz), far short of half the register's range.
    static constexpr uint32_t BoardStepBack = 1000;          // microseconds

    // The time of a count that arrived at `arrival` (seconds on the
    // computer's steady clock); none for a count without the board's time
    // while the board sends it.
    //   TimeOf(100.0, 4294967000) -> 100.0 (taken up at the arrival)
    //   TimeOf(100.9, 200)        -> 100.000496 (496 us on, across the wrap)
    //   TimeOf(100.9, 196)        -> 100.000496 (4 us back: held)
    //   TimeOf(101.0, none)       -> none
    std::optional<double> TimeOf(double arrival, std::optional<uint32_t> boardMicroseconds);
    // The clock's time now, for a computer's time now: the last timed
    // count's time and the time since its arrival.
    double Now(double arrival) const;
    // The clock's seconds against true ones.
    ClockRate Rate() const;
    // How many time bases the clock has taken up: times of two bases are
    // not on one line.
    uint64_t Bases() const { return bases_; }
    void Restart();

private:
    void NewBase(double arrival);

    struct Last {
        double time, arrival;
    };
    std::optional<Last> last_;           // the last count with a time
    std::optional<uint32_t> board_;      // the board's register then, while its base holds
    double base_ = 0;                    // the clock's time at the base's first count
    double boardSeconds_ = 0;            // the board's time since then
    std::optional<double> bareSince_;    // the arrival of the first count without the time since one with it
    ClockRateFit rate_;
    uint64_t bases_ = 0;
};

}  // namespace reelwise

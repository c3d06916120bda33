// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "tape/SensorClock.h"

#include <algorithm>

namespace reelwise {

void SensorClock::Restart()
{
    last_.reset();
    board_.reset();
    bareSince_.reset();
    rate_.Clear();
}

void SensorClock::NewBase(double arrival)
{
    // The clock never goes back where it takes up a time anew.
    base_ = last_ ? std::max(arrival, last_->time) : arrival;
    boardSeconds_ = 0;
    rate_.Clear();
    ++bases_;
}

std::optional<double> SensorClock::TimeOf(double arrival, std::optional<uint32_t> boardMicroseconds)
{
    if (boardMicroseconds) {
        if (board_ && last_ && arrival - last_->arrival < LongestBoardStep) {
            // The register's difference, wrapping as it does; a reading a
            // little before the one before it is a step back, not a wrap.
            const uint32_t step = *boardMicroseconds - *board_;
            const uint32_t back = *board_ - *boardMicroseconds;
            boardSeconds_ += back <= BoardStepBack ? -(back * 1e-6) : step * 1e-6;
        } else {
            NewBase(arrival);
        }
        board_ = boardMicroseconds;
        bareSince_.reset();
        rate_.Take(boardSeconds_, arrival);
        // The clock holds over a step back: a count's time never precedes
        // the one before it.
        last_ = Last{last_ ? std::max(base_ + boardSeconds_, last_->time) : base_ + boardSeconds_, arrival};
        return last_->time;
    }
    if (board_) {
        if (!bareSince_)
            bareSince_ = arrival;
        if (arrival - *bareSince_ < BoardSilentAfter)
            return std::nullopt;
        // The board no longer sends its time: the arrivals are the clock,
        // from here on.
        board_.reset();
        NewBase(arrival);
    } else if (!last_) {
        NewBase(arrival);
    }
    const double time = last_ ? std::max(arrival, last_->time) : arrival;
    last_ = Last{time, arrival};
    return time;
}

double SensorClock::Now(double arrival) const
{
    if (!last_)
        return arrival;
    return last_->time + (arrival - last_->arrival);
}

ClockRate SensorClock::Rate() const
{
    if (!board_)
        return {};
    return rate_.Rate();
}

}  // namespace reelwise

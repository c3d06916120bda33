// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "tape/SensorClock.h"

namespace reelwise {

double SensorClock::TimeOf(double arrival, std::optional<uint32_t> boardMicroseconds)
{
    double time = arrival;
    if (last_ && last_->board && boardMicroseconds && arrival - last_->arrival < LongestBoardStep) {
        // The register's difference, wrapping as it does.
        const uint32_t step = *boardMicroseconds - *last_->board;
        time = last_->time + step * 1e-6;
    } else if (last_ && time < last_->time) {
        time = last_->time;  // the clock never goes back where it takes up the arrivals again
    }
    last_ = Last{time, arrival, boardMicroseconds};
    return time;
}

double SensorClock::Now(double arrival) const
{
    if (!last_)
        return arrival;
    return last_->time + (arrival - last_->arrival);
}

}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>
#include <optional>
#include <streambuf>
#include <string>

namespace reelwise {

// A run of tape in a log that `reelwise-cli listen --csv` wrote (its
// "count" and "arrival" columns): where it starts and ends, by the board's
// count or by the arrival time (milliseconds since listen started), the
// log's first and last rows where neither is given. The run's events are
// the tape's movement between them, each count's difference from the one
// before as the counter takes it (a jump of more than 2^31 events moves
// nothing).
//   counts 100, 101, 150, 149 from 101 to 149 -> 48 events
struct RunBounds {
    std::optional<int64_t> fromCount, toCount;
    std::optional<int64_t> fromMilliseconds, toMilliseconds;
};
struct LoggedRun {
    int64_t events = 0;
    int64_t firstCount = 0, lastCount = 0;
};
// Throws InputError (with the log's name) where the log has no "count"
// column, a count cell is no 64-bit count, or the run's start or end is not
// in it.
LoggedRun ReadLoggedRun(std::streambuf& log, const std::string& name, const RunBounds& bounds);

}  // namespace reelwise

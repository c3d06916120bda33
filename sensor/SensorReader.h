// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

#include "sensor/BoardAnswer.h"
#include "sensor/SensorCounter.h"
#include "sensor/SensorLine.h"

namespace reelwise {

// Turns a board's bytes, as they arrive from a port or a pipe, into its
// counts: the lines cut and taken apart, lines that are no part of the
// protocol counted, and each count marked as a reference where the board
// begins anew (the first count of a connection, the first after its start
// note). One for the window and `reelwise-cli listen` alike. A board that
// drives the deck answers its commands between its counts: those answers,
// and its start note (it let go of the deck), go to the deck's link.
class SensorReader {
public:
    // What some bytes brought.
    struct Round {
        std::vector<SensorCount> counts;  // the board's counts, in their order
        int64_t skipped = 0;              // lines that are no part of the protocol
        std::vector<BoardAnswer> answers; // the board's answers and its start notes, in their order
        bool reconnected = false;         // a new connection began in this round
    };

    SensorReader();
    SensorReader(const SensorReader&) = delete;
    SensorReader& operator=(const SensorReader&) = delete;

    // Adds what the bytes bring to `round`, each count stamped with the
    // bytes' arrival.
    void Feed(std::string_view bytes, Round& round, std::chrono::steady_clock::time_point arrival = {});
    // A new connection: nothing is taken before its first line end, and its
    // first count is a reference.
    void Restart(Round& round);

    int64_t SkippedLines() const { return skipped_; }
    bool HasCounted() const { return counted_; }
    // A line of the protocol came on this connection (a count, a note, an
    // answer): a board is there and listening, even with its tape standing.
    bool HasHeard() const { return heard_; }

private:
    void Skip();

    SensorLineSplitter splitter_;
    Round* round_ = nullptr;  // the round that the splitter's lines go to
    std::chrono::steady_clock::time_point arrival_{};
    bool nextIsReference_ = true;
    bool counted_ = false;
    bool heard_ = false;
    int64_t skipped_ = 0;
};

}  // namespace reelwise

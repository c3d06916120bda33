// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace reelwise::sim {

// A line of the simulated board as the computer receives it: when it came
// (seconds of the computer's clock, which is the true one, from the
// simulation's start), the board's count, and the board's time and the
// reel's turns where the line has them (docs/sensor-protocol.md). A line
// of the board's own words (an answer to a command, a halt) has its text
// instead, its checksum included, and no count.
struct SimulatedLine {
    double arrivalSeconds = 0;
    int64_t count = 0;
    std::optional<uint32_t> boardMicroseconds;
    std::optional<uint32_t> reelTurns;
    std::optional<std::string> text;
};

// Where a run hands its lines, in the order they arrive.
using LineSink = std::function<void(const SimulatedLine&)>;

// The line as the board writes it on its port, its "\r\n" included: the
// board's own words as they are, else the count, then the board's time
// where `withClock` and the line has it, then the reel's turns where
// `withTurns` and the line has both.
inline std::string LineText(const SimulatedLine& line, bool withClock, bool withTurns)
{
    if (line.text)
        return *line.text + "\r\n";
    std::string text = std::to_string(line.count);
    if (withClock && line.boardMicroseconds) {
        text += "," + std::to_string(*line.boardMicroseconds);
        if (withTurns && line.reelTurns)
            text += "," + std::to_string(*line.reelTurns);
    }
    return text + "\r\n";
}

}  // namespace reelwise::sim

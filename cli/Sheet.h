// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace reelwise {

struct CounterTexts;

// The rows of an answer: for a person, right-aligned under a header line
// in columns as wide as the longest text each can hold; for a program,
// RFC 4180 CSV with a header line and CR LF ends. Written in pieces of
// 64 KiB; a stream that refuses a piece throws AnswerNotWritten.
//   Sheet sheet(out, false, {"first", "last"});  ->        first         last
//   sheet.Row({"16", "47"});                      ->           16           47
class Sheet {
public:
    Sheet(std::ostream& out, bool csv, const std::vector<std::string>& header);
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;

    void Row(const std::vector<std::string>& cells);
    // A counter state's four texts (events, metrage, raw_time, time),
    // without a row of cells to build.
    void StateRow(const CounterTexts& texts);
    // Writes what is buffered. A command ends with it; a sheet left by an
    // error writes nothing more.
    void Flush();

private:
    void Cell(size_t column, std::string_view cell);
    void EndRow();

    std::ostream& out_;
    bool csv_;
    std::vector<size_t> widths_;
    std::string buffer_;
};

// The columns of a counter state, as `show` and `table` write them.
inline const std::vector<std::string> StateHeader = {"events", "metrage", "raw_time", "time"};

}  // namespace reelwise

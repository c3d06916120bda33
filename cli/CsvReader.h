// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstddef>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace reelwise {

// Reads RFC 4180 CSV record by record from a stream's buffer, as a
// counter's log arrives: cells quoted or not (a quoted cell may hold commas,
// quotes doubled and line breaks), lines ended by CR LF or LF alone, the
// last one with or without its end. A byte order mark before the first
// record (a spreadsheet's "CSV UTF-8") is passed over, and so are blank
// lines. It takes the input in pieces of 64 KiB and holds one record at a
// time, a bounded one; a failing read of the buffer passes on to the caller.
//
// A record without quotes, the common one, is cut into cells where it lies
// in the reader's buffer: its cells are views, valid until the next record
// is read.
class CsvReader {
public:
    // A record longer than this, every byte counted (separators, quotes and
    // line breaks too), or with more cells, is refused: no log of counter
    // states comes near either, and neither a file without line breaks nor
    // one of commas alone may fill the memory.
    static constexpr size_t MaxRecordBytes = size_t{1} << 20;
    static constexpr size_t MaxRecordCells = 1024;

    explicit CsvReader(std::streambuf& in);

    // The next record's cells, and the line it starts on (from 1). False at
    // the end of the input, and on an error (Error() says which; the line
    // is the one it lies on).
    bool Next(std::vector<std::string_view>& cells, size_t& line);
    const std::string& Error() const { return error_; }

private:
    static constexpr int End = -1;

    bool Fail(std::string why);
    bool SkipByteOrderMarkAndBlankLines();
    // Reads on: keeps the bytes not yet taken, first in the buffer, and
    // appends what the input gives. False at its end.
    bool Refill();
    int Peek();
    void Take() { ++begin_; }
    // The record from begin_ when it holds no quote and ends within reach:
    // cut where it lies.
    bool CutPlainRecord(std::vector<std::string_view>& cells, bool& done);
    // Any record, byte by byte, its cells' texts copied.
    bool ReadQuotedRecord(std::vector<std::string_view>& cells);

    std::streambuf& in_;
    std::vector<char> buffer_;
    size_t begin_ = 0, end_ = 0;  // the bytes read and not yet taken
    bool atEnd_ = false;
    size_t line_ = 1;
    bool started_ = false;
    std::vector<std::string> copied_;  // the cells of a record read byte by byte
    std::string error_;
};

}  // namespace reelwise

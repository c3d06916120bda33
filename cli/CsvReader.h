#pragma once

#include <cstddef>
#include <streambuf>
#include <string>
#include <vector>

namespace reelwise {

// Reads RFC 4180 CSV record by record from a stream's buffer, as a
// counter's log arrives: cells quoted or not (a quoted cell may hold commas,
// quotes doubled and line breaks), lines ended by CR LF or LF alone, the
// last one with or without its end. A byte order mark before the first
// record (a spreadsheet's "CSV UTF-8") is passed over, and so are blank
// lines. One record in memory at a time, and a bounded one: a failing read
// of the buffer passes on to the caller.
class CsvReader {
public:
    // A record longer than this, every byte counted (separators, quotes and
    // line breaks too), or with more cells, is refused: no log of counter
    // states comes near either, and neither a file without line breaks nor
    // one of commas alone may fill the memory.
    static constexpr size_t MaxRecordBytes = size_t{1} << 20;
    static constexpr size_t MaxRecordCells = 1024;

    explicit CsvReader(std::streambuf& in) : in_(in) {}

    // The next record's cells, and the line it starts on (from 1). False at
    // the end of the input, and on an error (Error() says which; the line
    // is the one it lies on).
    bool Next(std::vector<std::string>& cells, size_t& line);
    const std::string& Error() const { return error_; }

private:
    bool Fail(std::string why);
    bool SkipByteOrderMarkAndBlankLines();

    std::streambuf& in_;
    size_t line_ = 1;
    bool started_ = false;
    std::string error_;
};

}  // namespace reelwise

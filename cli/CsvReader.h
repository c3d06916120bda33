#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace reelwise {

// Reads RFC 4180 CSV record by record from a stream, as a counter's log
// arrives: cells quoted or not (a quoted cell may hold commas, quotes
// doubled and line breaks), lines ended by CR LF or LF alone, the last one
// with or without its end. One record in memory at a time.
class CsvReader {
public:
    // A record or a cell longer than this is refused: no log of counter
    // states comes near it, and a file without line breaks must not fill
    // the memory.
    static constexpr size_t MaxRecordBytes = size_t{1} << 20;

    explicit CsvReader(std::istream& in) : in_(in) {}

    // The next record's cells, and the line it starts on (from 1). False at
    // the end of the input, and on an error (Error() says which; the line
    // is the one it lies on).
    bool Next(std::vector<std::string>& cells, size_t& line);
    const std::string& Error() const { return error_; }
    // The stream failed while it was read (a device error, not its end).
    bool ReadFailed() const { return readFailed_ || in_.bad(); }

private:
    bool ReadRecord(std::vector<std::string>& cells, size_t& line);
    bool Fail(std::string why);

    std::istream& in_;
    size_t line_ = 1;
    std::string error_;
    bool readFailed_ = false;
};

}  // namespace reelwise

#include "cli/CsvReader.h"

#include <string_view>
#include <utility>

namespace reelwise {
namespace {

using Traits = std::char_traits<char>;
constexpr int End = Traits::eof();
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";  // UTF-8's

}  // namespace

bool CsvReader::Fail(std::string why)
{
    error_ = std::move(why);
    return false;
}

bool CsvReader::SkipByteOrderMarkAndBlankLines()
{
    if (!started_) {
        started_ = true;
        // A log that begins with the mark's first byte and not the whole
        // mark cannot be taken apart from it: no header begins so.
        if (in_.sgetc() == Traits::to_int_type(ByteOrderMark[0])) {
            for (const char mark : ByteOrderMark) {
                if (in_.sgetc() != Traits::to_int_type(mark))
                    return Fail("a byte order mark that is not UTF-8's");
                in_.sbumpc();
            }
        }
    }
    for (;;) {
        const int c = in_.sgetc();
        if (c == '\n') {
            in_.sbumpc();
        } else if (c == '\r' && in_.snextc() == '\n') {
            in_.sbumpc();
        } else {
            return true;
        }
        ++line_;
    }
}

bool CsvReader::Next(std::vector<std::string>& cells, size_t& line)
{
    // The cells' strings are kept from record to record, so that a long log
    // costs no allocation per cell.
    size_t used = 0;
    const auto nextCell = [&]() -> std::string& {
        if (used == cells.size())
            cells.emplace_back();
        std::string& cell = cells[used++];
        cell.clear();
        return cell;
    };
    const auto finish = [&](bool result) {
        cells.resize(used);
        return result;
    };
    line = line_;
    if (!error_.empty() || !SkipByteOrderMarkAndBlankLines())
        return finish(false);
    if (in_.sgetc() == End)
        return finish(false);
    line = line_;
    size_t bytes = 0;
    // Each byte taken from the buffer counts towards the record's bound.
    const auto get = [&] {
        ++bytes;
        return in_.sbumpc();
    };
    const auto tooLong = [&] { return bytes > MaxRecordBytes; };
    const std::string longRecord = "a record longer than " + std::to_string(MaxRecordBytes) + " bytes";
    for (;;) {
        if (used == MaxRecordCells)
            return finish(Fail("a record of more than " + std::to_string(MaxRecordCells) + " cells"));
        std::string& cell = nextCell();
        if (in_.sgetc() == '"') {
            get();
            for (;;) {
                const int c = get();
                if (c == End)
                    return finish(Fail("a quoted cell is not closed"));
                if (tooLong())
                    return finish(Fail(longRecord));
                if (c == '"') {
                    if (in_.sgetc() != '"')
                        break;
                    get();  // a doubled quote stands for one
                }
                if (c == '\n')
                    ++line_;
                cell += Traits::to_char_type(c);
            }
            const int after = in_.sgetc();
            if (after != ',' && after != '\r' && after != '\n' && after != End)
                return finish(Fail("text after the closing quote of a cell"));
        } else {
            for (int c = in_.sgetc(); c != End && c != ',' && c != '\r' && c != '\n'; c = in_.sgetc()) {
                if (c == '"')
                    return finish(Fail("a quote inside a cell that is not quoted"));
                cell += Traits::to_char_type(get());
                if (tooLong())
                    return finish(Fail(longRecord));
            }
        }
        const int end = get();
        if (tooLong())
            return finish(Fail(longRecord));
        if (end == ',')
            continue;
        if (end == End)
            return finish(true);
        if (end == '\r' && get() != '\n')
            return finish(Fail("a CR without LF"));
        ++line_;
        return finish(true);
    }
}

}  // namespace reelwise

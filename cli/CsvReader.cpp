#include "cli/CsvReader.h"

#include <ios>
#include <utility>

namespace reelwise {
namespace {

using Traits = std::char_traits<char>;
constexpr int End = Traits::eof();

}  // namespace

bool CsvReader::Fail(std::string why)
{
    error_ = std::move(why);
    return false;
}

bool CsvReader::Next(std::vector<std::string>& cells, size_t& line)
{
    // The record is read from the stream's buffer, past the stream's own
    // guard: a file's buffer reports a failed read (a device error, a
    // folder opened as a file) by throwing, which the stream would have
    // turned into its bad state.
    try {
        return ReadRecord(cells, line);
    } catch (const std::ios_base::failure&) {
        readFailed_ = true;
        cells.clear();
        return false;
    }
}

bool CsvReader::ReadRecord(std::vector<std::string>& cells, size_t& line)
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
    std::streambuf& in = *in_.rdbuf();
    const auto peek = [&] { return in.sgetc(); };
    const auto get = [&] { return in.sbumpc(); };
    if (!error_.empty() || peek() == End)
        return finish(false);
    line = line_;
    size_t bytes = 0;
    const auto tooLong = [&] { return ++bytes > MaxRecordBytes; };
    for (;;) {
        std::string& cell = nextCell();
        if (peek() == '"') {
            get();
            for (;;) {
                const int c = get();
                if (c == End)
                    return finish(Fail("a quoted cell is not closed"));
                if (tooLong())
                    return finish(Fail("a record longer than " + std::to_string(MaxRecordBytes) + " bytes"));
                if (c == '"') {
                    if (peek() != '"')
                        break;
                    get();  // a doubled quote stands for one
                }
                if (c == '\n')
                    ++line_;
                cell += Traits::to_char_type(c);
            }
            const int after = peek();
            if (after != ',' && after != '\r' && after != '\n' && after != End)
                return finish(Fail("text after the closing quote of a cell"));
        } else {
            for (int c = peek(); c != End && c != ',' && c != '\r' && c != '\n'; c = peek()) {
                if (c == '"')
                    return finish(Fail("a quote inside a cell that is not quoted"));
                if (tooLong())
                    return finish(Fail("a record longer than " + std::to_string(MaxRecordBytes) + " bytes"));
                cell += Traits::to_char_type(get());
            }
        }
        const int end = get();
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

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "cli/CsvReader.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace reelwise {
namespace {

// Cuts CSV records out of one buffer, in which begin_ and end_ mark the bytes read but not yet
// taken. Next passes over blank lines and tries CutPlainRecord first; where that finds a quote it
// takes nothing, so ReadQuotedRecord can start again from the same byte. Refill moves the
// remaining bytes to the front and may reallocate the buffer, so positions are kept as offsets,
// not pointers, across a call to Refill or Peek. The first error stays in error_ and ends the
// reading for good.
constexpr size_t PieceSize = 64 * 1024;
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";  // UTF-8's

// Gives the end of the range where the byte is absent, so callers compare with that end and need
// no null test.
const char* Find(const char* from, const char* to, char c)
{
    const void* found = std::memchr(from, c, static_cast<size_t>(to - from));
    return found == nullptr ? to : static_cast<const char*>(found);
}

}  // namespace

CsvReader::CsvReader(std::streambuf& in) : in_(in), buffer_(PieceSize) {}

// Returns false so that a caller can record the reason and leave in one statement.
bool CsvReader::Fail(std::string why)
{
    error_ = std::move(why);
    return false;
}

bool CsvReader::Refill()
{
    if (atEnd_)
        return false;
    // What is not taken goes first; the buffer grows only for a record
    // longer than a piece, and never far beyond the bound of one.
    std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(begin_), buffer_.begin() + static_cast<std::ptrdiff_t>(end_),
              buffer_.begin());
    end_ -= begin_;
    begin_ = 0;
    // sgetn is asked for a whole piece each time, so that much room must lie behind the bytes
    // kept.
    if (buffer_.size() - end_ < PieceSize)
        buffer_.resize(end_ + PieceSize);
    const std::streamsize got = in_.sgetn(buffer_.data() + end_, static_cast<std::streamsize>(PieceSize));
    // A short read is no end: only a read that gives nothing sets atEnd_, and after that the
    // stream is not asked again.
    if (got <= 0) {
        atEnd_ = true;
        return false;
    }
    end_ += static_cast<size_t>(got);
    return true;
}

int CsvReader::Peek()
{
    if (begin_ == end_ && !Refill())
        return End;
    // The cast keeps the byte 0xFF at 255; as a signed char it could be -1 and pass for End.
    return static_cast<unsigned char>(buffer_[begin_]);
}

bool CsvReader::SkipByteOrderMarkAndBlankLines()
{
    if (!started_) {
        // Set before anything is read, so that only the very start of the input may hold the mark;
        // later calls just skip blank lines.
        started_ = true;
        // A log that begins with the mark's first byte and not the whole
        // mark cannot be taken apart from it: no header begins so.
        if (Peek() == static_cast<unsigned char>(ByteOrderMark[0])) {
            for (const char mark : ByteOrderMark) {
                if (Peek() != static_cast<unsigned char>(mark))
                    return Fail("a byte order mark that is not UTF-8's");
                Take();
            }
        }
    }
    for (;;) {
        const int c = Peek();
        if (c == '\n') {
            Take();
        } else if (c == '\r') {
            Take();
            if (Peek() != '\n')
                return Fail("a CR without LF");
            Take();
        } else {
            return true;
        }
        ++line_;
    }
}

// A return of true with done false means that the record holds a quote and nothing was taken.
// False means an error.
bool CsvReader::CutPlainRecord(std::vector<std::string_view>& cells, bool& done)
{
    done = false;
    // The record's end: the next LF, the input's end, or beyond the bound.
    const char* lineEnd = nullptr;
    for (size_t searched = begin_;;) {
        const char* const data = buffer_.data();
        const char* const found = Find(data + searched, data + end_, '\n');
        if (found != data + end_ || end_ - begin_ > MaxRecordBytes) {
            lineEnd = found;
            break;
        }
        // Kept relative to begin_ because Refill moves the bytes; begin_ is added again
        // afterwards. Without this a long line would be searched from its start after every piece.
        searched = end_ - begin_;  // past what was searched, once moved
        if (!Refill()) {
            lineEnd = buffer_.data() + end_;
            break;
        }
        searched += begin_;
    }
    const char* const start = buffer_.data() + begin_;
    // With no LF found, lineEnd is the end of the bytes held: either the input's last line or a
    // record already beyond the bound.
    const bool endsLine = lineEnd != buffer_.data() + end_;
    const char* textEnd = lineEnd;
    if (endsLine && textEnd > start && textEnd[-1] == '\r')
        --textEnd;  // CR LF
    // The quote is looked for before the length is judged, since the LF found may lie inside a
    // quoted cell and not end the record.
    if (Find(start, lineEnd, '"') != lineEnd)
        return true;  // quoted cells: the byte by byte way
    done = true;
    if (static_cast<size_t>(lineEnd - start) + (endsLine ? 1 : 0) > MaxRecordBytes)
        return Fail("a record longer than " + std::to_string(MaxRecordBytes) + " bytes");
    if (Find(start, textEnd, '\r') != textEnd)
        return Fail("a CR without LF");
    // The cells are short, as a log's are: a search call for each comma
    // would cost more than their bytes.
    cells.clear();
    const char* cell = start;
    for (const char* at = start; at != textEnd; ++at) {
        if (*at != ',')
            continue;
        // The last cell is added after the loop, so one place is kept for it: 1023 commas make
        // 1024 cells and pass, the 1024th comma is refused.
        if (cells.size() == MaxRecordCells - 1)
            return Fail("a record of more than " + std::to_string(MaxRecordCells) + " cells");
        cells.emplace_back(cell, static_cast<size_t>(at - cell));
        cell = at + 1;
    }
    cells.emplace_back(cell, static_cast<size_t>(textEnd - cell));
    // The record counts as taken, but its bytes stay where they are until a later Refill, which is
    // what keeps the views valid for the caller.
    begin_ = static_cast<size_t>(lineEnd - buffer_.data()) + (endsLine ? 1 : 0);
    if (endsLine)
        ++line_;
    return true;
}

bool CsvReader::ReadQuotedRecord(std::vector<std::string_view>& cells)
{
    size_t used = 0;
    // The strings in copied_ are reused from record to record, so their memory is not allocated
    // anew each time.
    const auto nextCell = [&]() -> std::string& {
        if (used == copied_.size())
            copied_.emplace_back();
        std::string& cell = copied_[used++];
        cell.clear();
        return cell;
    };
    // The views are made only once the record is over: copied_ may reallocate while it grows,
    // which would leave earlier views pointing at moved strings.
    const auto finish = [&](bool result) {
        cells.assign(copied_.begin(), copied_.begin() + static_cast<std::ptrdiff_t>(used));
        return result;
    };
    size_t bytes = 0;
    const auto take = [&] {
        ++bytes;
        Take();
    };
    const auto tooLong = [&] { return bytes > MaxRecordBytes; };
    const auto longRecord = [&] {
        return finish(Fail("a record longer than " + std::to_string(MaxRecordBytes) + " bytes"));
    };
    for (;;) {
        // Tested before a cell is begun, so a comma after the last allowed cell is refused even if
        // nothing follows it.
        if (used == MaxRecordCells)
            return finish(Fail("a record of more than " + std::to_string(MaxRecordCells) + " cells"));
        std::string& cell = nextCell();
        if (Peek() == '"') {
            take();
            for (;;) {
                const int c = Peek();
                if (c == End)
                    return finish(Fail("a quoted cell is not closed"));
                take();
                if (tooLong())
                    return longRecord();
                if (c == '"') {
                    // A quote followed by another is text, any other ends the cell: "a""b" gives
                    // a"b.
                    if (Peek() != '"')
                        break;
                    take();  // a doubled quote stands for one
                }
                // A line break inside a quoted cell ends no record, but it must be counted or
                // later records would get wrong line numbers.
                if (c == '\n')
                    ++line_;
                cell += static_cast<char>(c);
            }
            const int after = Peek();
            if (after != ',' && after != '\r' && after != '\n' && after != End)
                return finish(Fail("text after the closing quote of a cell"));
        } else {
            for (int c = Peek(); c != End && c != ',' && c != '\r' && c != '\n'; c = Peek()) {
                if (c == '"')
                    return finish(Fail("a quote inside a cell that is not quoted"));
                take();
                if (tooLong())
                    return longRecord();
                cell += static_cast<char>(c);
            }
        }
        const int end = Peek();
        if (end == End)
            return finish(true);
        take();
        if (tooLong())
            return longRecord();
        // A comma always begins another cell, so a record that ends in one has an empty last cell.
        if (end == ',')
            continue;
        if (end == '\r') {
            if (Peek() != '\n')
                return finish(Fail("a CR without LF"));
            take();
        }
        ++line_;
        return finish(true);
    }
}

bool CsvReader::Next(std::vector<std::string_view>& cells, size_t& line)
{
    cells.clear();
    line = line_;
    // After an error the position in the input means nothing, so every later call fails too and
    // Error() keeps the first reason.
    if (!error_.empty() || !SkipByteOrderMarkAndBlankLines())
        return false;
    // Taken again, now that the blank lines are passed and line_ stands at the record itself.
    line = line_;
    if (Peek() == End)
        return false;
    bool done = false;
    if (!CutPlainRecord(cells, done))
        return false;
    return done || ReadQuotedRecord(cells);
}

}  // namespace reelwise

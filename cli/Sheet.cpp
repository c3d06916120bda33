// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "cli/Sheet.h"

#include <algorithm>
#include <cerrno>

#include "cli/Command.h"
#include "cli/Csv.h"
#include "display/CounterDisplay.h"

namespace reelwise {
namespace {

constexpr size_t FlushSize = 1 << 16;
constexpr std::string_view ColumnGap = "  ";

// The widest text a column holds: the fields' longest numbers.
size_t WidthOf(std::string_view column)
{
    if (column == "events" || column == "first" || column == "last")
        return 11;  // -2147483648
    if (column == "metrage")
        return 14;  // -100000.000000
    if (column == "raw_time" || column == "time")
        return 12;  // -1000000.000, 596523.14.07
    if (column == "edge")
        return 11;  // past-bottom
    if (column == "row" || column == "column")
        return 8;  // raw_time
    if (column == "logged" || column == "expected")
        return 14;
    if (column == "diameter")
        return 9;  // 65535.000
    if (column == "arrival")
        return 9;  // seconds: 86400.000
    if (column == "count")
        return 20;  // a board's 64-bit count: -9223372036854775808
    if (column == "speed")
        return 8;  // cm/s: -1000.00, a fast wind
    if (column == "deviation")
        return 9;  // percent: +10.00
    if (column == "motion")
        return 15;  // winding forward
    return 0;
}

}  // namespace

Sheet::Sheet(std::ostream& out, bool csv, const std::vector<std::string>& header) : out_(out), csv_(csv)
{
    for (const std::string& name : header)
        widths_.push_back(std::max(name.size(), WidthOf(name)));
    Row(header);
}

void Sheet::Row(const std::vector<std::string>& cells)
{
    for (size_t i = 0; i < cells.size(); ++i)
        Cell(i, cells[i]);
    EndRow();
}

void Sheet::StateRow(const CounterTexts& texts)
{
    if (csv_) {
        // The window's texts are digits, signs, points, blanks and "?":
        // never a character that CSV quotes, so no cell is searched for one.
        buffer_.append(texts.events).append(1, ',').append(texts.metrage).append(1, ',');
        buffer_.append(texts.rawTime).append(1, ',').append(texts.time);
    } else {
        Cell(0, texts.events);
        Cell(1, texts.metrage);
        Cell(2, texts.rawTime);
        Cell(3, texts.time);
    }
    EndRow();
}

void Sheet::Flush()
{
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
    if (!out_)
        throw AnswerNotWritten{errno};
}

void Sheet::Cell(size_t column, std::string_view cell)
{
    if (csv_) {
        if (column > 0)
            buffer_ += ',';
        AppendCsvCell(buffer_, cell);
        return;
    }
    if (column > 0)
        buffer_ += ColumnGap;
    const size_t width = column < widths_.size() ? widths_[column] : 0;
    if (cell.size() < width)
        buffer_.append(width - cell.size(), ' ');
    buffer_ += cell;
}

void Sheet::EndRow()
{
    buffer_ += csv_ ? "\r\n" : "\n";
    if (buffer_.size() >= FlushSize)
        Flush();
}

}  // namespace reelwise

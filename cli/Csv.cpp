// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "cli/Csv.h"

#include <algorithm>

namespace reelwise {

void AppendCsvCell(std::string& out, std::string_view cell)
{
    // One pass over the cell: the library's find_first_of searches once
    // per character of the set.
    const bool needsQuotes = std::any_of(cell.begin(), cell.end(),
                                         [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
    if (!needsQuotes) {
        out += cell;
        return;
    }
    out += '"';
    for (const char c : cell) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

std::string CsvCell(std::string_view cell)
{
    std::string written;
    AppendCsvCell(written, cell);
    return written;
}

}  // namespace reelwise

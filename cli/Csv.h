// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <string>
#include <string_view>

namespace reelwise {

// A cell of RFC 4180 CSV: as it is, or quoted (quotes doubled) where it
// holds a comma, a quote or a line break.
//   CsvCell("1.5") -> 1.5      CsvCell("a,\"b\"") -> "a,""b"""
std::string CsvCell(std::string_view cell);
void AppendCsvCell(std::string& out, std::string_view cell);

}  // namespace reelwise

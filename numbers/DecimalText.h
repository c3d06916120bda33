// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace reelwise {

// A positive decimal with at most `decimals` decimals, as an integer count
// of 10^-decimals, read exactly (a typed length in metres becomes whole
// micrometres, a time whole milliseconds); nothing for any other text or
// beyond 64 bits.
//   ParseDecimal("19.05", 3) -> 19050      ParseDecimal("1.2345", 3) -> nothing
std::optional<int64_t> ParseDecimal(std::string_view text, int decimals);

}  // namespace reelwise

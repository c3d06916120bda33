// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "numbers/DecimalText.h"

#include <algorithm>
#include <limits>

namespace reelwise {

// Gathers the digits on both sides of the point into one integer, then multiplies by ten for each
// decimal not typed: "19.05" with 3 decimals reads as 1905, lacks one decimal and gives 19050. A
// sign, a space or a second point is refused.
std::optional<int64_t> ParseDecimal(std::string_view text, int decimals)
{
    int64_t value = 0;
    int fraction = -1;  // decimals read after the point; -1 before it
    bool digits = false;
    for (const char c : text) {
        if (c == '.' && fraction < 0) {
            fraction = 0;
            continue;
        }
        if (c < '0' || c > '9' || fraction >= decimals)
            return std::nullopt;
        // Tested before the multiplication, because signed overflow is undefined.
        if (value > (std::numeric_limits<int64_t>::max() - 9) / 10)
            return std::nullopt;
        value = value * 10 + (c - '0');
        digits = true;
        if (fraction >= 0)
            ++fraction;
    }
    if (!digits)
        return std::nullopt;
    for (int i = std::max(fraction, 0); i < decimals; ++i) {
        if (value > std::numeric_limits<int64_t>::max() / 10)
            return std::nullopt;
        value *= 10;
    }
    return value;
}

}  // namespace reelwise

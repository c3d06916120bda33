// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>

namespace reelwise {

// A text built piece by piece in place, for the number and time texts that
// are written on every refresh. Capacity is the longest text the caller
// writes; anything beyond it is dropped rather than written past the end.
//   PutNumber(7, 2) -> "07"     PutNumber(100, 2) -> "100"
template <std::size_t Capacity>
class TextBuffer {
public:
    void Put(char c)
    {
        if (length_ < Capacity) {
            text_[length_++] = c;
        }
    }
    void Put(const char* s, int n)
    {
        const std::size_t count = std::min(static_cast<std::size_t>(std::max(n, 0)), Capacity - length_);
        std::copy(s, s + count, text_ + length_);
        length_ += count;
    }
    void PutRepeated(char c, int n)
    {
        const std::size_t count = std::min(static_cast<std::size_t>(std::max(n, 0)), Capacity - length_);
        std::fill(text_ + length_, text_ + length_ + count, c);
        length_ += count;
    }
    // A value of 0 or more in decimal, with leading zeros up to minDigits.
    // Written straight into place, then moved right when it needs zeros.
    void PutNumber(int64_t value, int minDigits = 1)
    {
        char* const begin = text_ + length_;
        const auto result = std::to_chars(begin, text_ + Capacity, value);
        if (result.ec != std::errc{}) {
            return;
        }
        const auto written = static_cast<std::size_t>(result.ptr - begin);
        const std::size_t width = std::min(static_cast<std::size_t>(std::max(minDigits, 0)), Capacity - length_);
        if (written < width) {
            std::copy_backward(begin, result.ptr, begin + width);
            std::fill(begin, begin + (width - written), '0');
            length_ += width;
        } else {
            length_ += written;
        }
    }
    std::string Text() const { return std::string(text_, length_); }

private:
    char text_[Capacity];
    std::size_t length_ = 0;
};

}  // namespace reelwise

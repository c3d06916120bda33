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
// are written on every refresh: into room of the caller's (TextWriter), or
// of its own (TextBuffer). The room is the longest text the caller writes;
// anything beyond it is dropped rather than written past the end.
//   PutNumber(7, 2) -> "07"     PutNumber(100, 2) -> "100"
class TextWriter {
public:
    TextWriter(char* room, std::size_t capacity) : text_(room), capacity_(capacity) {}

    void Put(char c)
    {
        if (length_ < capacity_) {
            text_[length_++] = c;
        }
    }
    void Put(const char* s, int n)
    {
        const std::size_t count = std::min(static_cast<std::size_t>(std::max(n, 0)), capacity_ - length_);
        std::copy(s, s + count, text_ + length_);
        length_ += count;
    }
    void PutRepeated(char c, int n)
    {
        const std::size_t count = std::min(static_cast<std::size_t>(std::max(n, 0)), capacity_ - length_);
        std::fill(text_ + length_, text_ + length_ + count, c);
        length_ += count;
    }
    // A value of 0 or more in decimal, with leading zeros up to minDigits.
    // Written straight into place, then moved right when it needs zeros.
    void PutNumber(int64_t value, int minDigits = 1)
    {
        // The fields of a time (minutes, seconds, tenths): one or two digits,
        // written directly.
        if (value >= 0 && value < 100 && minDigits <= 2 && capacity_ - length_ >= 2) {
            if (value >= 10 || minDigits == 2)
                text_[length_++] = static_cast<char>('0' + value / 10);
            text_[length_++] = static_cast<char>('0' + value % 10);
            return;
        }
        char* const begin = text_ + length_;
        const auto result = std::to_chars(begin, text_ + capacity_, value);
        if (result.ec != std::errc{}) {
            return;
        }
        const auto written = static_cast<std::size_t>(result.ptr - begin);
        const std::size_t width = std::min(static_cast<std::size_t>(std::max(minDigits, 0)), capacity_ - length_);
        if (written < width) {
            std::copy_backward(begin, result.ptr, begin + width);
            std::fill(begin, begin + (width - written), '0');
            length_ += width;
        } else {
            length_ += written;
        }
    }
    // Exactly `count` decimal digits, the last ones of value, with leading
    // zeros: PutDigits(4, 3) -> "004". Written in place from the last, two at
    // a time.
    void PutDigits(uint64_t value, int count)
    {
        if (count <= 0 || static_cast<std::size_t>(count) > capacity_ - length_)
            return;
        char* digit = text_ + length_ + count;
        for (int left = count; left > 0; left -= 2) {
            const auto pair = static_cast<unsigned>(value % 100);
            value /= 100;
            *--digit = static_cast<char>('0' + pair % 10);
            if (left > 1)
                *--digit = static_cast<char>('0' + pair / 10);
        }
        length_ += static_cast<std::size_t>(count);
    }
    std::size_t Length() const { return length_; }
    std::string Text() const { return std::string(text_, length_); }

private:
    char* text_;
    std::size_t capacity_;
    std::size_t length_ = 0;
};

template <std::size_t Capacity>
class TextBuffer : public TextWriter {
public:
    TextBuffer() : TextWriter(room_, Capacity) {}
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

private:
    char room_[Capacity];
};

// A text of at most 15 characters written straight into the string that
// holds it (a std::string keeps that many in itself): a string copied from
// a buffer just written byte by byte costs more than forming its text.
//   std::string text = ShortText([](TextWriter& out) { out.PutNumber(7, 2); });  -> "07"
inline constexpr std::size_t ShortTextRoom = 15;
template <class Write>
void WriteShortText(std::string& text, Write write)
{
    text.assign(ShortTextRoom, '\0');
    TextWriter out(text.data(), ShortTextRoom);
    write(out);
    text.resize(out.Length());
}
template <class Write>
std::string ShortText(Write write)
{
    std::string text;
    WriteShortText(text, write);
    return text;
}

}  // namespace reelwise

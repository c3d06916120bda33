// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "sensor/SensorLine.h"

#include <charconv>
#include <utility>

namespace reelwise {
namespace {

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

SensorLine ParseSensorLine(std::string_view line)
{
    line = Trimmed(line);
    if (!line.empty() && line.front() == '#')
        return {SensorLine::Kind::Note, 0};
    // The checksum: "*" and two hex digits, the XOR of every byte before it.
    const size_t star = line.find('*');
    if (star != std::string_view::npos) {
        if (line.size() != star + 3)
            return {};
        const int high = HexDigit(line[star + 1]), low = HexDigit(line[star + 2]);
        unsigned sum = 0;
        for (const char c : line.substr(0, star))
            sum ^= static_cast<unsigned char>(c);
        if (high < 0 || low < 0 || sum != static_cast<unsigned>(high * 16 + low))
            return {};
        line = Trimmed(line.substr(0, star));
    }
    std::string_view digits = line;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '+')
        return {};
    int64_t count = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
    if (error != std::errc() || end != digits.data() + digits.size())
        return {};
    return {SensorLine::Kind::Count, count};
}

SensorLineSplitter::SensorLineSplitter(LineHandler onLine, LongLineHandler onLongLine)
    : onLine_(std::move(onLine)), onLongLine_(std::move(onLongLine))
{
    partial_.reserve(MaxLineBytes);
}

void SensorLineSplitter::Feed(std::string_view bytes)
{
    while (!bytes.empty()) {
        const size_t end = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, end);
        if (!tooLong_) {
            if (partial_.size() + piece.size() > MaxLineBytes) {
                tooLong_ = true;
                partial_.clear();
            } else if (end == std::string_view::npos) {
                partial_.append(piece);  // the rest comes with the next bytes
            } else if (partial_.empty()) {
                onLine_(piece);  // the common case: a whole line in hand, not copied
            } else {
                partial_.append(piece);
                onLine_(partial_);
            }
        }
        if (end == std::string_view::npos)
            return;
        if (tooLong_)
            onLongLine_();
        partial_.clear();
        tooLong_ = false;
        bytes.remove_prefix(end + 1);
    }
}

void SensorLineSplitter::Restart()
{
    partial_.clear();
    tooLong_ = false;
}

}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "sensor/SensorLine.h"

#include <algorithm>
#include <charconv>
#include <vector>
#include <utility>

namespace reelwise {
namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view TrimmedEnd(std::string_view text)
{
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    return TrimmedEnd(text);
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

// Where the first line end (CR or LF) of the bytes is, or npos: a plain
// loop, several times quicker than find_first_of on lines this short.
size_t LineEnd(std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' || bytes[i] == '\r')
            return i;
    }
    return std::string_view::npos;
}

// The board's start note: "# reelwise", then its name, or nothing.
bool IsStartNote(std::string_view note)
{
    note.remove_prefix(1);  // the "#"
    note = Trimmed(note);
    constexpr std::string_view Word = "reelwise";
    return note.substr(0, Word.size()) == Word && (note.size() == Word.size() || IsBlank(note[Word.size()]));
}

// A field of 32 unsigned bits (the board's time, its reel's turns):
// digits alone, blanks around them allowed.
std::optional<uint32_t> Unsigned32(std::string_view field)
{
    field = Trimmed(field);
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (field.empty() || field.front() == '-' || error != std::errc() || end != field.data() + field.size())
        return std::nullopt;
    return value;
}

// Whether the checksum after the "*" at `star` is the XOR of every byte
// before it: "*" and two hex digits ending the line.
bool ChecksumMatches(std::string_view line, size_t star)
{
    if (line.size() != star + 3)
        return false;
    const int high = HexDigit(line[star + 1]), low = HexDigit(line[star + 2]);
    unsigned sum = 0;
    for (const char c : line.substr(0, star))
        sum ^= static_cast<unsigned char>(c);
    return high >= 0 && low >= 0 && sum == static_cast<unsigned>(high * 16 + low);
}

// A command's number in an answer: digits alone, 0 to 65535.
std::optional<uint16_t> Sequence(std::string_view field)
{
    uint16_t seq = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), seq);
    if (field.empty() || field.front() == '-' || error != std::errc() || end != field.data() + field.size())
        return std::nullopt;
    return seq;
}

// The board's reason: a word of letters, digits, "-" or "_", so that what
// the user is shown of it is plain text.
bool IsWord(std::string_view field)
{
    const auto wordByte = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    };
    return !field.empty() && std::all_of(field.begin(), field.end(), wordByte);
}

// A board's answer to a command, "!" first (after any blanks), its checksum
// required: an answer taken from a garbled line could end a drive.
SensorLine ParseAnswer(std::string_view line)
{
    const size_t star = line.find('*');
    if (star == std::string_view::npos || !ChecksumMatches(line, star))
        return {};
    std::string_view body = Trimmed(line.substr(0, star));
    body.remove_prefix(1);  // the "!"
    std::vector<std::string_view> fields;
    for (size_t comma = body.find(','); comma != std::string_view::npos; comma = body.find(',')) {
        fields.push_back(body.substr(0, comma));
        body.remove_prefix(comma + 1);
    }
    fields.push_back(body);
    SensorLine answer{SensorLine::Kind::Answer, 0};
    if (fields.size() == 2 && fields[0] == "ok") {
        const std::optional<uint16_t> seq = Sequence(fields[1]);
        if (!seq)
            return {};
        answer.answer = {BoardAnswer::Kind::Ok, *seq, {}};
    } else if (fields.size() == 3 && fields[0] == "no") {
        const std::optional<uint16_t> seq = Sequence(fields[1]);
        if (!seq || !IsWord(fields[2]))
            return {};
        answer.answer = {BoardAnswer::Kind::No, *seq, std::string(fields[2])};
    } else if (fields.size() == 2 && fields[0] == "halt") {
        if (!IsWord(fields[1]))
            return {};
        answer.answer = {BoardAnswer::Kind::Halt, 0, std::string(fields[1])};
    } else {
        return {};
    }
    return answer;
}

}  // namespace

SensorLine ParseSensorLine(std::string_view line)
{
    line = TrimmedEnd(line);
    const std::string_view text = Trimmed(line);
    // A blank line is nothing: some boards print one between counts.
    if (text.empty())
        return {SensorLine::Kind::Note, 0};
    if (text.front() == '#')
        return {IsStartNote(text) ? SensorLine::Kind::Start : SensorLine::Kind::Note, 0};
    if (text.front() == '!')
        return ParseAnswer(line);
    // The checksum: "*" and two hex digits, the XOR of every byte of the
    // line before the "*", blanks included, as the board printed them.
    std::string_view digits = text;
    const size_t star = line.find('*');
    if (star != std::string_view::npos) {
        if (!ChecksumMatches(line, star))
            return {};
        digits = Trimmed(line.substr(0, star));
    }
    // The board's time after the count, and after it the supply reel's
    // turns: each digits alone, within 32 bits.
    std::optional<uint32_t> micros, reelTurns;
    if (const size_t comma = digits.find(','); comma != std::string_view::npos) {
        std::string_view time = digits.substr(comma + 1);
        digits = Trimmed(digits.substr(0, comma));
        if (const size_t second = time.find(','); second != std::string_view::npos) {
            reelTurns = Unsigned32(time.substr(second + 1));
            time = time.substr(0, second);
            if (!reelTurns)
                return {};
        }
        micros = Unsigned32(time);
        if (!micros)
            return {};
    }
    // One sign at most: "+5" is 5, "+-5" and "++5" are no counts.
    const bool plus = !digits.empty() && digits.front() == '+';
    if (plus)
        digits.remove_prefix(1);
    if (digits.empty() || (plus && (digits.front() == '+' || digits.front() == '-')))
        return {};
    int64_t count = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
    if (error != std::errc() || end != digits.data() + digits.size())
        return {};
    return {SensorLine::Kind::Count, count, micros, reelTurns};
}

SensorLineSplitter::SensorLineSplitter(LineHandler onLine, LongLineHandler onLongLine)
    : onLine_(std::move(onLine)), onLongLine_(std::move(onLongLine))
{
    partial_.reserve(MaxLineBytes);
}

void SensorLineSplitter::Feed(std::string_view bytes)
{
    while (!bytes.empty()) {
        // The LF of a CR LF whose CR ended the line before.
        if (afterCr_ && bytes.front() == '\n') {
            afterCr_ = false;
            bytes.remove_prefix(1);
            continue;
        }
        afterCr_ = false;
        const size_t end = LineEnd(bytes);
        const std::string_view piece = bytes.substr(0, end);
        if (dropping_) {
            // Nothing is kept of it: the rest of a line begun before.
        } else if (!tooLong_) {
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
        if (tooLong_ && !dropping_)
            onLongLine_();
        partial_.clear();
        tooLong_ = false;
        dropping_ = false;
        // A CR LF whose LF came with it ends here; one whose LF comes with
        // the next bytes, there.
        size_t ending = 1;
        if (bytes[end] == '\r') {
            if (end + 1 < bytes.size())
                ending += bytes[end + 1] == '\n' ? size_t{1} : size_t{0};
            else
                afterCr_ = true;
        }
        bytes.remove_prefix(end + ending);
    }
}

void SensorLineSplitter::Restart()
{
    partial_.clear();
    tooLong_ = false;
    afterCr_ = false;
    dropping_ = true;
}

}  // namespace reelwise

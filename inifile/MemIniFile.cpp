// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "inifile/MemIniFile.h"

#include <algorithm>
#include <limits>

#include "runtime/Ascii.h"
#include "files/WholeFile.h"

namespace reelwise {
namespace {

// Turns INI text into an ordered list of sections, each holding its lines as whole strings, and
// back into text. The constructor hands the file's contents to SetText, which fills sections_;
// reads and writes then search that list, and UpdateFile sends what Text builds to the file. Lines
// are kept unsplit, so each lookup finds a key afresh by the text before the first "=". Changes
// stay in memory until UpdateFile is called.
constexpr std::string_view LineEnd = "\r\n";
constexpr char CommentMark = ';';

// Blanks are every control character and the space, as a text editor may
// leave tabs, stray carriage returns or NULs around a line.
bool IsBlank(char c)
{
    // The cast matters where char is signed: a byte such as E9 would be negative there and pass
    // for a blank.
    return static_cast<unsigned char>(c) <= ' ';
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

// Expects a line already trimmed, since the brackets must be its first and last characters: "[
// Tape ]" gives "Tape", while "[Tape] x" is no header. The size check also keeps size() - 2 from
// wrapping.
std::optional<std::string_view> SectionNameOf(std::string_view line)
{
    if (line.size() < 2 || line.front() != '[' || line.back() != ']')
        return std::nullopt;
    return Trimmed(line.substr(1, line.size() - 2));
}

// "key = value" is kept as "key=value".
std::string NormalisedLine(std::string_view line)
{
    // Only the first "=" splits, so "a = b = c" becomes "a=b = c". A line without one is kept as
    // it is: FindKeyLine passes over it, but Text still writes it out.
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::string(line);
    const std::string_view key = Trimmed(line.substr(0, equals));
    const std::string_view value = Trimmed(line.substr(equals + 1));
    std::string normalised;
    normalised.reserve(key.size() + 1 + value.size());
    return normalised.append(key).append(1, '=').append(value);
}

// The line of a key in a section's lines, or the end.
template <class Lines>
auto FindKeyLine(Lines& lines, std::string_view key)
{
    return std::find_if(lines.begin(), lines.end(), [key](std::string_view line) {
        const size_t equals = line.find('=');
        return equals != std::string_view::npos && SameName(line.substr(0, equals), key);
    });
}

// The first section of a name, or the end.
template <class Sections>
auto FindSectionIn(Sections& sections, std::string_view name)
{
    // Sections of the same name are not merged, so a key missing from the first is not looked for
    // in a later one.
    return std::find_if(sections.begin(), sections.end(), [name](const auto& s) { return SameName(s.name, name); });
}

int DigitValue(char c, int base)
{
    int value = base;  // not a digit
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    // The starting value equals base, so an unknown character and a digit too large for the base,
    // such as "a" in decimal, both fail this one test.
    return value < base ? value : -1;
}


}  // namespace

std::optional<int32_t> IniInteger(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // Catches a lone sign or prefix, such as "-" or "0x", as well as empty text; the loop below
    // would make 0 of them.
    if (text.empty())
        return std::nullopt;

    // The magnitude of INT32_MIN is the largest that fits; stop counting
    // past it so that no number of digits can overflow.
    constexpr int64_t Limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t magnitude = 0;
    for (const char c : text) {
        const int digit = DigitValue(c, base);
        if (digit < 0)
            return std::nullopt;
        // Held at 2147483649, which is out of range with either sign, yet far too small for times
        // 16 plus 15 to overflow 64 bits.
        magnitude = std::min(magnitude * base + digit, Limit + 1);
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(value);
}

// files_ is a reference, so the file system must outlive the store. The body uses fileName_
// because the parameter has been moved from.
TMemIniFile::TMemIniFile(std::string fileName, FileSystem& files) : fileName_(std::move(fileName)), files_(files)
{
    if (const std::optional<std::string> text = ReadWholeFile(fileName_, files_))
        SetText(*text);
}

void TMemIniFile::SetText(std::string_view text)
{
    sections_.clear();
    while (!text.empty()) {
        // CR LF, LF and a lone CR all end a line. (A plain search: the
        // library's find_first_of tries each character against the set.)
        const size_t end = static_cast<size_t>(
            std::find_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }) - text.begin());
        const std::string_view line = Trimmed(text.substr(0, end));
        // Without a line end, end is the text's size and must not grow, or remove_prefix would run
        // past the text. For "a\r\nb", end is 1 and next goes from 2 to 3.
        size_t next = end == text.size() ? end : end + 1;
        if (end < text.size() && text[end] == '\r' && next < text.size() && text[next] == '\n')
            ++next;
        text.remove_prefix(next);

        if (line.empty() || line.front() == CommentMark)
            continue;
        if (const std::optional<std::string_view> name = SectionNameOf(line))
            sections_.push_back(Section{std::string(*name), {}});
        else if (!sections_.empty())
            sections_.back().lines.push_back(NormalisedLine(line));
    }
}

const TMemIniFile::Section* TMemIniFile::FindSection(std::string_view name) const
{
    const auto found = FindSectionIn(sections_, name);
    return found == sections_.end() ? nullptr : &*found;
}

// The reference points into sections_, so adding another section can invalidate it.
TMemIniFile::Section& TMemIniFile::SectionForWriting(std::string_view name)
{
    const auto found = FindSectionIn(sections_, name);
    return found != sections_.end() ? *found : sections_.emplace_back(Section{std::string(name), {}});
}

std::optional<std::string> TMemIniFile::ReadString(std::string_view section, std::string_view key) const
{
    const Section* found = FindSection(section);
    if (found == nullptr)
        return std::nullopt;
    const auto line = FindKeyLine(found->lines, key);
    if (line == found->lines.end())
        return std::nullopt;
    // FindKeyLine returns only lines that have "=", so find succeeds here. A line "key=" gives an
    // empty string, which differs from a missing key.
    return line->substr(line->find('=') + 1);
}

int32_t TMemIniFile::ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const
{
    const std::optional<std::string> text = ReadString(section, key);
    if (!text)
        return defaultValue;
    return IniInteger(*text).value_or(defaultValue);
}

void TMemIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    Section& target = SectionForWriting(section);
    // The value goes in as given, without NormalisedLine, so blanks around it stay until the text
    // is read again.
    std::string line = std::string(key) + "=" + std::string(value);
    const auto existing = FindKeyLine(target.lines, key);
    if (existing != target.lines.end())
        *existing = std::move(line);
    else
        target.lines.push_back(std::move(line));
}

void TMemIniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value)
{
    WriteString(section, key, std::to_string(value));
}

std::string TMemIniFile::Text() const
{
    std::string text;
    for (const Section& section : sections_) {
        text.append("[").append(section.name).append("]").append(LineEnd);
        for (const std::string& line : section.lines)
            text.append(line).append(LineEnd);
        // SetText drops this empty line, so repeated loading and saving does not pile up more of
        // them.
        text.append(LineEnd);
    }
    return text;
}

void TMemIniFile::UpdateFile() const
{
    WriteWholeFile(fileName_, Text(), files_);
}

}  // namespace reelwise

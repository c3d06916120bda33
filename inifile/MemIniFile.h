// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/FileSystem.h"

namespace reelwise {

// An INI file held whole in memory: read once when the object is made,
// written back whole on request. 8-bit text, CR LF line ends.
//
// Reading keeps each section and its lines in their order, with these
// changes: every line is trimmed of blanks; empty lines, comment lines
// (";" first) and lines above the first "[section]" are dropped; the blanks
// around the first "=" of a line are removed. Section and key names match
// whatever their letter case.
//
// Writing a key replaces its line in place, spelt as the caller spells the
// key; a new key goes to the end of its section, a new section to the end
// of the file. The file form ends every section with one empty line:
//   [General]\r\nEvents=0\r\n\r\n
class TMemIniFile {
public:
    // Reads the file if it exists; a missing file gives an empty store.
    // Throws EFOpenError or EReadError for a file that exists but cannot be read.
    explicit TMemIniFile(std::string fileName, FileSystem& files = FileSystem::Native());

    const std::string& FileName() const { return fileName_; }

    // The value of a key, or nothing when the section or the key is missing.
    std::optional<std::string> ReadString(std::string_view section, std::string_view key) const;
    // A signed 32-bit value in decimal, or hexadecimal after "$" or "0x",
    // either with an optional sign; the default for a missing key and for
    // anything else, a number beyond the 32-bit range included.
    //   "-42" -> -42   "0x10" -> 16   "$ff" -> 255   "2147483648" -> default
    int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;

    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int32_t value);

    // The store in its file form.
    std::string Text() const;
    // Writes the store back to the file (see WriteWholeFile for the way and
    // the errors: EFCreateError, EWriteError).
    void UpdateFile() const;

    // The rules of reading, on their own: what a store holds after reading `text`.
    void SetText(std::string_view text);

private:
    struct Section {
        std::string name;
        std::vector<std::string> lines;
    };

    const Section* FindSection(std::string_view name) const;
    Section& SectionForWriting(std::string_view name);

    std::string fileName_;
    FileSystem& files_;
    std::vector<Section> sections_;
};

// The rule by which ReadInteger reads a value, for a caller that must know
// whether a value was read or the default taken in its place.
//   IniInteger("-42") -> -42   IniInteger("$ff") -> 255   IniInteger("12a") -> none
std::optional<int32_t> IniInteger(std::string_view text);

}  // namespace reelwise

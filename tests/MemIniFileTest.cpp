// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include <gtest/gtest.h>


#include <cstdint>
#include <string>

#include "runtime/Exception.h"
#include "inifile/MemIniFile.h"
#include "testsupport/TempFolder.h"

namespace reelwise {
namespace {

// These tests pin down how the ini store normalizes, looks up and rewrites its text. StoreOf feeds
// text straight into a store, and the reading and writing tests then compare Text() or the values
// read by section and key. The IniFile tests construct the store on real paths in a temporary
// folder instead, and the last one carries a change through UpdateFile back to disk.
TMemIniFile StoreOf(const std::string& text)
{
    // The path leads to no file, so the store starts empty and holds only what SetText gives it.
    TMemIniFile ini("/nonexistent/reelwise-test.ini");
    ini.SetText(text);
    return ini;
}

struct ReadingCase {
    const char* what;
    const char* file;
    // Line ends become CRLF and a blank line closes every section, the last one too: "[B]\n" alone
    // comes back as "[B]\r\n\r\n".
    const char* stored;  // the file form after reading
};

TEST(IniReading, KeepsSectionsAndLinesWithTheReadingRules)
{
    const ReadingCase cases[] = {
        {"empty file", "", ""},
        {"one section", "[General]\r\nEvents=5\r\n", "[General]\r\nEvents=5\r\n\r\n"},
        {"lines above the first section dropped", "Events=1\r\nhello\r\n[General]\r\nEvents=2\r\n",
         "[General]\r\nEvents=2\r\n\r\n"},
        {"comments and blank lines dropped", "[General]\r\n; note\r\n\r\n   \r\nEvents=2\r\n  ;x\r\n",
         "[General]\r\nEvents=2\r\n\r\n"},
        {"lines trimmed, blanks around the first = removed", "  [General]  \r\n\t Events  =  7 = 8 \t\r\n",
         "[General]\r\nEvents=7 = 8\r\n\r\n"},
        {"a line without = stays in place", "[General]\r\nA=1\r\nfree text\r\nB=2\r\n",
         "[General]\r\nA=1\r\nfree text\r\nB=2\r\n\r\n"},
        {"LF and lone CR end lines too", "[A]\nx=1\ry=2\r\n[B]\n", "[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\n\r\n"},
        {"sections kept in their order", "[Z]\r\nq=1\r\n[General]\r\nEvents=0\r\n[A]\r\n",
         "[Z]\r\nq=1\r\n\r\n[General]\r\nEvents=0\r\n\r\n[A]\r\n\r\n"},
        {"a bracket without its end is a line", "[General]\r\n[Broken\r\n", "[General]\r\n[Broken\r\n\r\n"},
        {"no line end after the last line", "[General]\r\nStep=3", "[General]\r\nStep=3\r\n\r\n"},
    };
    for (const ReadingCase& c : cases)
        EXPECT_EQ(StoreOf(c.file).Text(), c.stored) << c.what;
}

TEST(IniReading, IntegersInDecimalAndHexWithinThe32BitRange)
{
    // No valid row below yields 77, so a fallback can't pass for a parsed value.
    constexpr int32_t Default = 77;
    // Hex is held to the signed range as well: 0x7FFFFFFF reads as 2147483647, while 0x80000000 is
    // one more and gives the default instead of wrapping to INT32_MIN.
    const std::pair<const char*, int32_t> cases[] = {
        {"0", 0},
        {"-42", -42},
        {"+5", 5},
        {"0042", 42},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"0x10", 16},
        {"0X1f", 31},
        {"$10", 16},
        {"$ff", 255},
        {"-0x10", -16},
        {"0x7FFFFFFF", 2147483647},
        // Not a 32-bit integer: the default.
        {"2147483648", Default},
        {"-2147483649", Default},
        {"0x80000000", Default},
        {"$FFFFFFFF", Default},
        {"99999999999999999999999999", Default},
        {"", Default},
        {"abc", Default},
        {"1.5", Default},
        {"1e3", Default},
        {"1 2", Default},
        {"-", Default},
        {"0x", Default},
        {"$", Default},
        {"0xg", Default},
        {"--1", Default},
    };
    for (const auto& [value, expected] : cases) {
        // The empty row makes the line "Events=", a key that is present with no value, which still
        // reads as the default.
        const TMemIniFile ini = StoreOf(std::string("[General]\r\nEvents=") + value + "\r\n");
        EXPECT_EQ(ini.ReadInteger("General", "Events", Default), expected) << '"' << value << '"';
    }
}

TEST(IniReading, NamesMatchWhateverTheirLetterCase)
{
    const TMemIniFile ini = StoreOf("[gEnErAl]\r\nEVENTS=12\r\nevents=13\r\n");
    EXPECT_EQ(ini.ReadInteger("General", "Events", 0), 12);  // the first of the key's lines
    // A missing key and, below, a missing section both give the caller's default.
    EXPECT_EQ(ini.ReadInteger("General", "Step", 16), 16);
    EXPECT_EQ(ini.ReadInteger("Other", "Events", -1), -1);
    EXPECT_EQ(ini.ReadString("GENERAL", "events"), "12");
    EXPECT_EQ(ini.ReadString("General", "free"), std::nullopt);
}

TEST(IniWriting, ReplacesKeysInPlaceAndAddsNewOnesAtTheEnd)
{
    // The section header keeps its stored spelling, but a replaced line takes the caller's:
    // "STEP=1" becomes "Step=16". Mode goes at the end of its own section, ahead of [Other], and
    // the unknown section Extra goes last.
    TMemIniFile ini = StoreOf("[general]\r\nSTEP=1\r\nmine=yes\r\n[Other]\r\nk=v\r\n");
    ini.WriteInteger("General", "Step", 16);
    ini.WriteInteger("General", "Mode", -1);
    // The magnitude of INT32_MIN doesn't fit in an int32_t, so a writer that negated the value
    // first would fail here.
    ini.WriteInteger("Extra", "Events", INT32_MIN);
    EXPECT_EQ(ini.Text(),
              "[general]\r\nStep=16\r\nmine=yes\r\nMode=-1\r\n\r\n"
              "[Other]\r\nk=v\r\n\r\n"
              "[Extra]\r\nEvents=-2147483648\r\n\r\n");
}

TEST(IniFile, MissingFileGivesAnEmptyStoreAndWritesNothing)
{
    const TempFolder folder;
    const TMemIniFile ini(folder.Path("none.ini"));
    EXPECT_EQ(ini.Text(), "");
    EXPECT_EQ(ini.ReadInteger("General", "Events", 3), 3);
    EXPECT_FALSE(folder.Exists("none.ini"));
}

TEST(IniFile, AFolderInPlaceOfTheFileIsAnEmptyStore)
{
    const TempFolder folder;
    // Something does exist at this path, so a test for existence alone would not tell it from a
    // readable file.
    std::filesystem::create_directory(folder.Path("dir.ini"));
    const TMemIniFile ini(folder.Path("dir.ini"));
    EXPECT_EQ(ini.Text(), "");
}

TEST(IniFile, ReadsAndWritesTheFileOnDisk)
{
    const TempFolder folder;
    folder.Write("a.ini", "; top\n[General]\nEvents = 9\n");
    TMemIniFile ini(folder.Path("a.ini"));
    EXPECT_EQ(ini.ReadInteger("General", "Events", 0), 9);
    ini.WriteInteger("General", "Events", 10);
    ini.UpdateFile();
    // The file is rewritten from the store, not patched: the "; top" comment is gone, LF has
    // become CRLF and the blanks around = are dropped.
    EXPECT_EQ(folder.Read("a.ini"), "[General]\r\nEvents=10\r\n\r\n");
}

}  // namespace
}  // namespace reelwise

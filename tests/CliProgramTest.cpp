// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The real reelwise-cli program, run as a shell runs it: the bytes it
// writes and its status when the output fails. Standard C++ only; the
// commands are the platform's shell's.
#include <gtest/gtest.h>

#include <string>

#include "testsupport/ShellRun.h"
#include "testsupport/TempFolder.h"

namespace {

// CSV rows end in CR LF, as written: standard output adds nothing (Windows
// would make CR CR LF of them in text mode).
TEST(CliProgram, CsvLeavesTheProgramByteForByte)
{
    const TempFolder folder;
    const std::string out = folder.Path("edges.csv");
    ASSERT_EQ(ShellStatus(std::string(REELWISE_CLI) + " --csv edges --mode 1 > \"" + out + "\""), 0);
    EXPECT_EQ(ReadBytes(out), "edge,events,metrage,raw_time,time\r\n"
                              "top,5759836,34289.997675,179999.988,49.59.59\r\n"
                              "past-top,0,0.000000,0.000,00.00.00\r\n"
                              "bottom,0,0.000000,0.000,00.00.00\r\n"
                              "past-bottom,5759836,34289.997675,179999.988,49.59.59\r\n");
}

// The platform's line end, for every line of text, the messages too; CSV
// rows end CR LF everywhere (above).
const std::string LineEnd = PlatformLines("\n");

TEST(CliProgram, TextLinesAndMessagesEndAsThePlatformsLinesDo)
{
    const TempFolder folder;
    const std::string out = folder.Path("out.txt"), err = folder.Path("err.txt");
    ASSERT_EQ(ShellStatus(std::string(REELWISE_CLI) + " show --events 1 > \"" + out + "\""), 0);
    EXPECT_EQ(ReadBytes(out), "     events         metrage      raw_time          time" + LineEnd +
                                  "          1        0.005953         0.031       0.00.00" + LineEnd);
    ASSERT_EQ(ShellStatus(std::string(REELWISE_CLI) + " show --bogus 2> \"" + err + "\""), 2);
    EXPECT_EQ(ReadBytes(err), "reelwise-cli: unknown option '--bogus'" + LineEnd +
                                  "Run with --help for more information." + LineEnd);
}

#ifdef __linux__
// A full device: status 1 and the reason, for every command; a closed pipe
// ends quietly.
TEST(CliProgram, AnAnswerThatCannotBeWrittenIsAFailure)
{
    const TempFolder folder;
    const std::string err = folder.Path("err.txt");
    for (const char* command : {"table --from 0 --to 99999", "--csv edges", "--help", "--version"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(ShellStatus(std::string(REELWISE_CLI) + " " + command + " > /dev/full 2> \"" + err + "\""), 1);
        EXPECT_EQ(ReadBytes(err), "reelwise-cli: cannot write the answer: No space left on device\n");
    }
    // The reader takes one line and goes: the program ends without a word.
    EXPECT_EQ(ShellStatus(std::string(REELWISE_CLI) + " table --from 0 --to 999999 2> \"" + err + "\" | head -n 1 > /dev/null"),
              0);
    EXPECT_EQ(ReadBytes(err), "");
}
#endif

}  // namespace

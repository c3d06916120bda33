// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// reelwise-cli marks: the Tape window's marks from its settings file,
// written for an audio editor, by the real program as a shell runs it, and
// what it says when it cannot. The times are worked out in
// MarksExportTest: 1000 events of the 37.9 mm roller are 31.250887 s at
// 19.05 cm/s, 3000 are 93.752661 s.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "testsupport/ShellRun.h"
#include "testsupport/TempFolder.h"

namespace reelwise {
namespace {

// The window's file: marks set out of order, one before the zero, a tab
// and quotes in names, a mark's name in UTF-8.
const std::string Settings =
    "[General]\n"
    "Events=3000\n"
    "Diameter=37900\n"
    "Speed=19050\n"
    "Mode=0\n"
    "[Tape]\n"
    "Position=3000\n"
    "Zero=0\n"
    "Mark1=3000,Verse\tone\n"
    "Mark2=1000,Intro\n"
    "Mark3=-500,Lead-in\n"
    "Mark4=3000,Caf\xc3\xa9 \"live\"\n";

std::string Quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

TEST(CliMarks, TheProgramWritesALabelTrackAndACueSheet)
{
    const TempFolder folder;
    folder.Write("reelwise.ini", Settings);
    const std::string ini = Quoted(folder.Path("reelwise.ini")), err = folder.Path("err.txt");
    const std::string program = std::string(REELWISE_CLI) + " marks --settings " + ini;

    // Labels, the file's speed, from the zero: exact bytes, "\n" lines on
    // every platform.
    ASSERT_EQ(ShellStatus(program + " -o " + Quoted(folder.Path("side-a.txt")) + " 2> " + Quoted(err)), 0)
        << ReadBytes(err);
    EXPECT_EQ(ReadBytes(folder.Path("side-a.txt")),
              "31.250887\t31.250887\tIntro\n"
              "93.752661\t93.752661\tVerse one\n"
              "93.752661\t93.752661\tCaf\xc3\xa9 \"live\"\n");
    EXPECT_NE(ReadBytes(err).find("1 mark lies before the start and is left out"), std::string::npos)
        << ReadBytes(err);
    EXPECT_NE(ReadBytes(err).find("3 marks at 19.05 cm/s, the selected speed (none measured) written to"),
              std::string::npos)
        << ReadBytes(err);

    // A CUE sheet from Intro at a typed 9.525 cm/s.
    ASSERT_EQ(ShellStatus(program + " --format cue --from Intro --speed 9.525 --audio " +
                     Quoted("/home/ann/tapes/side-a.wav") + " -o " + Quoted(folder.Path("side-a.cue")) + " 2> " +
                     Quoted(err)),
              0)
        << ReadBytes(err);
    EXPECT_EQ(ReadBytes(folder.Path("side-a.cue")),
              "REM COMMENT \"Marks of a tape from Reelwise, timed from the mark 'Intro' at 9.525 cm/s, as given\"\n"
              "REM COMMENT \"1 mark lies before the start and is left out\"\n"
              "FILE \"side-a.wav\" WAVE\n"
              "  TRACK 01 AUDIO\n"
              "    TITLE \"Intro\"\n"
              "    INDEX 01 00:00:00\n"
              "  TRACK 02 AUDIO\n"
              "    TITLE \"Verse one\"\n"
              "    INDEX 01 02:05:00\n"
              "  TRACK 03 AUDIO\n"
              "    TITLE \"Caf\xc3\xa9 'live'\"\n"
              "    INDEX 01 02:05:00\n");
}

// The speed the Tape window measured as the tape last played, kept in the
// file, times the marks as it timed them in the window: 18.8595 cm/s (1 %
// slow) makes Intro's 5953294 um 31.566553 s, frame floor(2367.49) =
// 00:31:42, and 17859882 um 94.699658 s, frame 7102 = 01:34:52. Kept for
// another selected speed, or not taken, it is left out, and said; a typed
// --speed goes before it.
TEST(CliMarks, TheKeptMeasuredSpeedTimesTheMarksWhileItsSpeedIsSelected)
{
    const TempFolder folder;
    const std::string ini = folder.Path("reelwise.ini"), err = folder.Path("err.txt");
    const std::string measured = "31.566553\t31.566553\tIntro\n"
                                 "94.699658\t94.699658\tVerse one\n"
                                 "94.699658\t94.699658\tCaf\xc3\xa9 \"live\"\n";
    const std::string nominal = "31.250887\t31.250887\tIntro\n"
                                "93.752661\t93.752661\tVerse one\n"
                                "93.752661\t93.752661\tCaf\xc3\xa9 \"live\"\n";
    const std::string ignored = "reelwise-cli: 1 mark lies before the start and is left out\n";
    const struct {
        const char* what;
        std::string keys;     // of [Tape]
        std::string options;
        std::string labels;
        std::string err;      // all of standard error
        std::string cueSpeed; // as the sheet's first line says it
    } cases[] = {
        {"none kept", "", "", nominal, ignored, "19.05 cm/s, the selected speed (none measured)"},
        {"kept for the speed selected", "MeasuredSpeed=18.8595\nMeasuredFor=19050\n", "", measured,
         "reelwise-cli: the times go by 18.8595 cm/s, measured as the tape played (kept in " + ini + ")\n" + ignored,
         "18.8595 cm/s, measured as the tape played"},
        {"kept for another selected speed", "MeasuredSpeed=18.8595\nMeasuredFor=9525\n", "", nominal,
         "reelwise-cli: " + ini +
             ": the speed measured as the tape played, 18.8595 cm/s, was measured with 9.525 cm/s selected, not "
             "19.05 cm/s: left out\n" + ignored,
         "19.05 cm/s, the selected speed (none measured)"},
        {"kept, not taken", "MeasuredSpeed=27\nMeasuredFor=19050\n", "", nominal,
         "reelwise-cli: " + ini + ": [Tape] MeasuredSpeed=27: within 6 % of no deck's speed; read as not given\n" +
             ignored,
         "19.05 cm/s, the selected speed (none measured)"},
        {"kept, a speed typed", "MeasuredSpeed=18.8595\nMeasuredFor=19050\n", " --speed 19.05", nominal, ignored,
         "19.05 cm/s, as given"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.Write("reelwise.ini", Settings + c.keys);
        const std::string program = std::string(REELWISE_CLI) + " marks --settings " + Quoted(ini) + c.options;
        ASSERT_EQ(ShellStatus(program + " > " + Quoted(folder.Path("out.txt")) + " 2> " + Quoted(err)), 0)
            << ReadBytes(err);
        EXPECT_EQ(ReadBytes(folder.Path("out.txt")), PlatformLines(c.labels));
        EXPECT_EQ(ReadBytes(err), PlatformLines(c.err));
        ASSERT_EQ(ShellStatus(program + " --format cue -o " + Quoted(folder.Path("side-a.cue")) + " 2> " + Quoted(err)),
                  0)
            << ReadBytes(err);
        const std::string sheet = ReadBytes(folder.Path("side-a.cue"));
        EXPECT_EQ(sheet.substr(0, sheet.find('\n')),
                  "REM COMMENT \"Marks of a tape from Reelwise, timed from the mark 'Zero' at " + c.cueSpeed + "\"");
        const bool slow = c.labels == measured;
        EXPECT_NE(sheet.find(slow ? "INDEX 01 00:31:42\n" : "INDEX 01 00:31:18\n"), std::string::npos) << sheet;
        EXPECT_NE(sheet.find(slow ? "INDEX 01 01:34:52\n" : "INDEX 01 01:33:56\n"), std::string::npos) << sheet;
    }
}

// A name longer than a CUE sheet's TITLE holds is cut there, between two
// characters, with a warning; the label track keeps it whole, unsaid.
TEST(CliMarks, ACueSheetCutsALongNameAndSaysSo)
{
    const TempFolder folder;
    const std::string name = std::string(79, 'a') + "\xc3\xa9 (live, remastered)";
    folder.Write("reelwise.ini", "[General]\nDiameter=37900\nSpeed=19050\n[Tape]\nPosition=0\nZero=0\nMark1=1000," +
                                     name + "\n");
    const std::string program = std::string(REELWISE_CLI) + " marks --settings " + Quoted(folder.Path("reelwise.ini"));
    const std::string out = folder.Path("out.txt"), err = folder.Path("err.txt");
    ASSERT_EQ(ShellStatus(program + " --format cue > " + Quoted(out) + " 2> " + Quoted(err)), 0) << ReadBytes(err);
    EXPECT_NE(ReadBytes(out).find(PlatformLines("    TITLE \"" + std::string(79, 'a') + "\"\n    INDEX 01 00:31:18\n")),
              std::string::npos)
        << ReadBytes(out);
    EXPECT_EQ(ReadBytes(err), PlatformLines("reelwise-cli: warning: the mark '" + name +
                                  "' has a name longer than the 80 bytes a CUE sheet's TITLE holds: its title is cut "
                                  "there (a label track keeps it whole)\n"));
    ASSERT_EQ(ShellStatus(program + " > " + Quoted(out) + " 2> " + Quoted(err)), 0) << ReadBytes(err);
    EXPECT_EQ(ReadBytes(out), PlatformLines("31.250887\t31.250887\t" + name + "\n"));
    EXPECT_EQ(ReadBytes(err), "");
}

struct Answer {
    int status;
    std::string out, err;
};

Answer Ask(const std::vector<std::string>& arguments)
{
    std::ostringstream out, err;
    const int status = RunCli(arguments, out, err);
    return {status, out.str(), err.str()};
}

TEST(CliMarks, WritesToStandardOutputByDefault)
{
    const TempFolder folder;
    folder.Write("reelwise.ini", Settings);
    // From the mark before the zero: the start is that mark's place.
    const Answer answer = Ask({"marks", "--settings", folder.Path("reelwise.ini"), "--from", "Lead-in"});
    ASSERT_EQ(answer.status, 0) << answer.err;
    EXPECT_EQ(answer.out,
              "0.000000\t0.000000\tLead-in\n"
              "46.876331\t46.876331\tIntro\n"
              "109.378105\t109.378105\tVerse one\n"
              "109.378105\t109.378105\tCaf\xc3\xa9 \"live\"\n");
    EXPECT_EQ(answer.err, "");
}

// The roller and the speed are the file's unless typed: a roller of 75.8
// mm makes 1000 events 11906588 um, 62.501774 s at 19.05 cm/s, and the
// typed 37.9 mm and 38.10 cm/s make them 5953294 um, 15.625444 s.
TEST(CliMarks, TheFilesRollerAndSpeedUnlessTyped)
{
    const TempFolder folder;
    folder.Write("reelwise.ini", "[General]\nDiameter=75800\nSpeed=19050\n[Tape]\nPosition=0\nZero=0\nMark1=1000,A\n");
    const std::string ini = folder.Path("reelwise.ini");
    const Answer file = Ask({"marks", "--settings", ini});
    EXPECT_EQ(file.out, "62.501774\t62.501774\tA\n") << file.err;
    const Answer typed = Ask({"marks", "--settings", ini, "--diameter", "37.9", "--speed", "38.10"});
    EXPECT_EQ(typed.out, "15.625444\t15.625444\tA\n") << typed.err;
}

// The tape's start as the window chose it (Start=, a mark's id) is the
// recording's unless --from names another.
TEST(CliMarks, StartsWhereTheWindowsTapeStarts)
{
    const TempFolder folder;
    folder.Write("reelwise.ini", Settings + "Start=2\n");
    const Answer answer = Ask({"marks", "--settings", folder.Path("reelwise.ini")});
    EXPECT_EQ(answer.out.substr(0, answer.out.find('\n')), "0.000000\t0.000000\tIntro") << answer.err;
    const Answer zero = Ask({"marks", "--settings", folder.Path("reelwise.ini"), "--from", "Zero"});
    EXPECT_EQ(zero.out.substr(0, zero.out.find('\n')), "31.250887\t31.250887\tIntro") << zero.err;
}

TEST(CliMarks, SaysWhyItWritesNothing)
{
    const TempFolder folder;
    folder.Write("reelwise.ini", Settings);
    folder.Write("bare.ini", "[General]\nSpeed=19050\n");
    folder.Write("huge.ini", "[General]\nDiameter=-1\n[Tape]\nPosition=0\nZero=0\nMark1=10,A\n");
    folder.Write("twice.ini", "[Tape]\nPosition=0\nZero=0\nMark1=10,A\nMark2=20,A\n");
    const std::string ini = folder.Path("reelwise.ini");
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string err;  // how standard error starts
    } cases[] = {
        {{"marks"}, 2, "reelwise-cli: --settings is required"},
        {{"marks", "--settings", folder.Path("none.ini")}, 2,
         "reelwise-cli: " + folder.Path("none.ini") + ": no such file\n"},
        {{"marks", "--settings", folder.Path("")}, 2, "reelwise-cli: " + folder.Path("") + ": a folder"},
        {{"marks", "--settings", folder.Path("bare.ini")}, 1,
         "reelwise-cli: " + folder.Path("bare.ini") + " holds no marks: they are set in the Tape window (Ctrl+M)\n"},
        {{"marks", "--settings", ini, "--from", "Outro"}, 2,
         "reelwise-cli: --from: no mark is named 'Outro'; the marks are 'Zero', 'Verse\\tone', 'Intro', 'Lead-in', "
         "'Caf\xc3\xa9 \"live\"'\n"},
        {{"marks", "--settings", folder.Path("twice.ini"), "--from", "A"}, 2,
         "reelwise-cli: --from: 2 marks are named 'A': rename one in the Tape window\n"},
        {{"marks", "--settings", ini, "--format", "wav"}, 2, "reelwise-cli: --format: 'wav' is neither labels nor cue\n"},
        {{"marks", "--settings", ini, "--speed", "0"}, 2, "reelwise-cli: --speed"},
        {{"marks", "--settings", ini, "--speed", "fast"}, 2, "reelwise-cli: --speed"},
        {{"marks", "--settings", ini, "--diameter", "0"}, 1,
         "reelwise-cli: the roller's diameter is 0: no mark has a length from the start\n"},
        {{"marks", "--settings", ini, "-o", folder.Path("no-folder/side.txt")}, 1, "reelwise-cli: "},
        // The file's roller as a 32-bit pattern: 4294967295 um.
        {{"marks", "--settings", folder.Path("huge.ini")}, 1, "reelwise-cli: the roller's diameter is beyond 65535 mm\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const Answer answer = Ask(c.arguments);
        EXPECT_EQ(answer.status, c.status) << answer.err;
        EXPECT_EQ(answer.err.substr(0, c.err.size()), c.err) << answer.err;
        EXPECT_EQ(answer.out, "");
    }
    EXPECT_FALSE(folder.Exists("no-folder"));
}

}  // namespace
}  // namespace reelwise

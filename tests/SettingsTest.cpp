// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "settings/Settings.h"
#include "counter/Counter.h"
#include "runtime/Exception.h"
#include "files/WholeFile.h"
#include "testsupport/FaultyFileSystem.h"
#include "testsupport/TempFolder.h"

namespace reelwise {
namespace {

const std::string FreshFile = "[General]\r\nEvents=0\r\nDiameter=37900\r\nSpeed=19050\r\nStep=16\r\nMode=0\r\n\r\n";

// Save whose failure report must not be called.
void SaveOrFail(const std::string& path, const Counter& counter, int32_t mode)
{
    SaveSettings(path, counter, mode, [](const Exception& e) { ADD_FAILURE() << "write failed: " << e.Message(); });
}

TEST(SettingsPath, ReplacesTheExtensionOfTheFileName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/reelwise/reelwise", "/opt/reelwise/reelwise.ini"},
        {"/tools/tool.exe", "/tools/tool.ini"},
        {"/home/u/v1.2/reelwise", "/home/u/v1.2/reelwise.ini"},
        {"/a/b.c.d", "/a/b.c.ini"},
        {"reelwise", "reelwise.ini"},
    };
    for (const auto& [executable, settings] : cases)
        EXPECT_EQ(SettingsPathOf(executable), settings);
}

TEST(SettingsLoad, NoFileGivesTheDefaultsAndWritesNothing)
{
    const TempFolder folder;
    Counter counter;
    counter.FEvents = 5;
    counter.FStep = 1;
    EXPECT_EQ(LoadSettings(folder.Path("r.ini"), counter), 0);
    const Counter defaults;
    EXPECT_EQ(counter.FEvents, 0);
    EXPECT_EQ(counter.FDiameter, defaults.FDiameter);
    EXPECT_EQ(counter.FSpeed, defaults.FSpeed);
    EXPECT_EQ(counter.FStep, 16);
    EXPECT_TRUE(folder.Names().empty());
}

TEST(SettingsLoad, ReadsEveryKeyWhateverItsCaseAndFallsBackPerKey)
{
    const TempFolder folder;
    folder.Write("r.ini",
                 "[general]\r\nevents=-7\r\nDIAMETER=0x10\r\nSpeed=fast\r\nStep=99999999999\r\nmode=4\r\n");
    Counter counter;
    EXPECT_EQ(LoadSettings(folder.Path("r.ini"), counter), 4);
    EXPECT_EQ(counter.FEvents, -7);
    EXPECT_EQ(counter.FDiameter, 16u);
    EXPECT_EQ(counter.FSpeed, 19050);  // not a number: the default
    EXPECT_EQ(counter.FStep, 16);      // beyond 32 bits: the default
}

TEST(SettingsLoad, OutOfRangeValuesArriveAsStored)
{
    // The window's fields and selector bring these into range; the file
    // itself gives them as they are.
    const TempFolder folder;
    folder.Write("r.ini", "[General]\r\nDiameter=-1\r\nSpeed=0\r\nStep=70000\r\nMode=-3\r\n");
    Counter counter;
    EXPECT_EQ(LoadSettings(folder.Path("r.ini"), counter), -3);
    EXPECT_EQ(counter.FDiameter, 4294967295u);
    EXPECT_EQ(counter.FSpeed, 0);
    EXPECT_EQ(counter.FStep, 70000);
}

TEST(SettingsLoad, AnUnreadableFileFailsAndLeavesTheCounter)
{
    const TempFolder folder;
    folder.Write("r.ini", "[General]\r\nEvents=7\r\n");
    FaultyFileSystem unreadable;
    unreadable.unreadableFiles = true;
    Counter counter;
    counter.FEvents = 42;
    EXPECT_THROW(LoadSettings(folder.Path("r.ini"), counter, unreadable), EFOpenError);
    EXPECT_EQ(counter.FEvents, 42);
}

TEST(SettingsLoad, AFolderInTheFilesPlaceIsNoFile)
{
    const TempFolder folder;
    std::filesystem::create_directory(folder.Path("r.ini"));
    Counter counter;
    counter.FEvents = 42;
    EXPECT_EQ(LoadSettings(folder.Path("r.ini"), counter), DefaultMode);
    EXPECT_EQ(counter.FEvents, 0);
    EXPECT_EQ(counter.FDiameter, 37900u);
}

TEST(SettingsSave, FirstCloseWritesTheSevenLines)
{
    const TempFolder folder;
    SaveOrFail(folder.Path("r.ini"), Counter(), 0);
    EXPECT_EQ(folder.Read("r.ini"), FreshFile);
}

TEST(SettingsSave, RoundTripsEveryValue)
{
    const TempFolder folder;
    Counter saved;
    saved.FEvents = INT32_MIN;
    saved.FDiameter = 4000000000u;  // above 2^31: kept as its 32-bit pattern
    saved.FSpeed = 12345;
    saved.FStep = 65535;
    SaveOrFail(folder.Path("r.ini"), saved, -1);
    EXPECT_EQ(folder.Read("r.ini"),
              "[General]\r\nEvents=-2147483648\r\nDiameter=-294967296\r\nSpeed=12345\r\nStep=65535\r\nMode=-1\r\n\r\n");
    Counter loaded;
    EXPECT_EQ(LoadSettings(folder.Path("r.ini"), loaded), -1);
    EXPECT_EQ(loaded.FEvents, saved.FEvents);
    EXPECT_EQ(loaded.FDiameter, saved.FDiameter);
    EXPECT_EQ(loaded.FSpeed, saved.FSpeed);
    EXPECT_EQ(loaded.FStep, saved.FStep);
}

TEST(SettingsSave, KeepsTheUsersOwnSectionsAndKeysInPlace)
{
    const TempFolder folder;
    folder.Write("r.ini",
                 "; written by hand\r\n[Before]\r\nx=1\r\n\r\n[GENERAL]\r\nmode=2\r\nNote=mine\r\nevents=5\r\n"
                 "[After]\r\ny = 2\r\n");
    Counter counter;
    counter.FEvents = 6;
    SaveOrFail(folder.Path("r.ini"), counter, 3);
    EXPECT_EQ(folder.Read("r.ini"),
              "[Before]\r\nx=1\r\n\r\n"
              "[GENERAL]\r\nMode=3\r\nNote=mine\r\nEvents=6\r\nDiameter=37900\r\nSpeed=19050\r\nStep=16\r\n\r\n"
              "[After]\r\ny=2\r\n\r\n");
}

TEST(SettingsSave, AFailedWriteIsReportedAndTheFileStays)
{
    const TempFolder folder;
    folder.Write("r.ini", FreshFile);
    FaultyFileSystem fullDisk;
    fullDisk.diskSpace = 20;
    Counter counter;
    counter.FEvents = 1000;
    std::vector<std::string> reports;
    SaveSettings(folder.Path("r.ini"), counter, 0, [&](const Exception& e) { reports.push_back(e.Message()); },
                 fullDisk);
    EXPECT_EQ(reports, std::vector<std::string>{"Stream write error"});
    EXPECT_EQ(folder.Read("r.ini"), FreshFile);

    reports.clear();
    SaveSettings(folder.Path("missing/r.ini"), counter, 0, [&](const Exception& e) { reports.push_back(e.Message()); });
    EXPECT_EQ(reports, std::vector<std::string>{"Cannot create file " + folder.Path("missing/r.ini")});
}

TEST(SettingsSave, AFileThatCannotBeReadIsNotAWriteFailure)
{
    // Reading the file at close lies outside the write's guard: the error
    // goes to the caller, and nothing is reported or written.
    const TempFolder folder;
    folder.Write("r.ini", FreshFile);
    FaultyFileSystem unreadable;
    unreadable.unreadableFiles = true;
    bool reported = false;
    EXPECT_THROW(
        SaveSettings(folder.Path("r.ini"), Counter(), 0, [&](const Exception&) { reported = true; }, unreadable),
        EFOpenError);
    EXPECT_FALSE(reported);
    EXPECT_EQ(folder.Read("r.ini"), FreshFile);
}

TEST(SettingsSave, AFolderInTheFilesPlaceIsAWriteFailure)
{
    // Read as no file, then the write reports that it cannot make the file,
    // and the folder stays as it was.
    const TempFolder folder;
    std::filesystem::create_directory(folder.Path("r.ini"));
    folder.Write("r.ini/inside", "x");
    std::vector<std::string> reports;
    SaveSettings(folder.Path("r.ini"), Counter(), 0, [&](const Exception& e) { reports.push_back(e.Message()); });
    EXPECT_EQ(reports, std::vector<std::string>{"Cannot create file " + folder.Path("r.ini")});
    EXPECT_EQ(folder.Read("r.ini/inside"), "x");
    EXPECT_EQ(folder.Names("r.ini"), std::vector<std::string>{"inside"});
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"r.ini"});
}

// The file system of a program's folder that the user may or may not write,
// holding a settings file they may or may not write.
class PlaceFiles : public FaultyFileSystem {
public:
    bool programFolderWritable = true;
    bool FolderWritable(const std::string&) override { return programFolderWritable; }
};

TEST(SettingsPlace, APortableCopyKeepsItBesideItselfWhereItCanAnInstalledOneNever)
{
    const TempFolder folder;
    const std::string program = folder.Path("reelwise");
    const std::string beside = folder.Path("reelwise.ini");
    const std::string config = folder.Path("config");
    const std::string perUser = config + "/reelwise/reelwise.ini";
    constexpr auto Portable = CopyKind::Portable;
    constexpr auto Installed = CopyKind::Installed;
    const struct {
        const char* what;
        CopyKind kind;
        bool folderWritable, fileThere, fileWritable;
        std::string config, path;
        bool inUserConfig;
        std::string startFrom;
    } cases[] = {
        {"a portable copy in a folder the user may write", Portable, true, false, true, config, beside, false, ""},
        {"a portable copy in a system folder", Portable, false, false, true, config, perUser, true, ""},
        {"a portable copy with its file beside it", Portable, false, true, true, config, beside, false, ""},
        // root's file beside a copy in /usr/local/bin traps no other user;
        // one made read-only to keep its values gives the per-user file its start
        {"a file beside it this user may not write", Portable, true, true, false, config, perUser, true, beside},
        {"a portable copy, no configuration folder known", Portable, false, false, true, "", beside, false, ""},
        // the package: never beside itself, for root too
        {"an installed copy in a folder it may write", Installed, true, false, true, config, perUser, true, ""},
        {"an installed copy with a file beside it", Installed, true, true, true, config, perUser, true, ""},
        {"an installed copy, no configuration folder known", Installed, true, false, true, "", "", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlaceFiles files;
        files.programFolderWritable = c.folderWritable;
        files.readOnlyFiles = !c.fileWritable;
        if (c.fileThere)
            folder.Write("reelwise.ini", FreshFile);
        const SettingsPlace place = ChooseSettingsPlace(program, c.kind, c.config, files);
        EXPECT_EQ(place.path, c.path);
        EXPECT_EQ(place.inUserConfig, c.inUserConfig);
        EXPECT_EQ(place.startFrom, c.startFrom);
        std::filesystem::remove(beside);
    }
}

// A user made the file beside a portable copy read-only to keep its values:
// the per-user file starts from them, with every line the user added, and
// the file beside the program is never written. Once the per-user file is
// there, it alone counts.
TEST(SettingsPlace, AReadOnlyFileBesideAPortableCopyGivesThePerUserFileItsStart)
{
    const TempFolder folder;
    const std::string kept = "[General]\r\nEvents=4711\r\nDiameter=38000\r\nMode=1\r\n\r\n[Deck]\r\nModel=A77\r\n\r\n";
    folder.Write("reelwise.ini", kept);
    PlaceFiles files;
    files.readOnlyFiles = true;  // the file beside the program
    const SettingsPlace place = ChooseSettingsPlace(folder.Path("reelwise"), CopyKind::Portable,
                                                    folder.Path("config"), files);
    Counter loaded;
    EXPECT_EQ(LoadSettings(place, loaded), 1);
    EXPECT_EQ(loaded.FEvents, 4711);
    EXPECT_EQ(loaded.FDiameter, 38000u);

    loaded.FEvents = 4712;
    std::vector<std::string> reports;
    SaveSettings(place, loaded, 1, [&](const Exception& e) { reports.push_back(e.Message()); });
    EXPECT_EQ(reports, std::vector<std::string>{});
    EXPECT_EQ(folder.Read("reelwise.ini"), kept);
    EXPECT_EQ(folder.Read("config/reelwise/reelwise.ini"),
              "[General]\r\nEvents=4712\r\nDiameter=38000\r\nMode=1\r\nSpeed=19050\r\nStep=16\r\n\r\n"
              "[Deck]\r\nModel=A77\r\n\r\n");

    folder.Write("config/reelwise/reelwise.ini", "[General]\r\nEvents=5\r\n");
    EXPECT_EQ(LoadSettings(place, loaded), 0);
    EXPECT_EQ(loaded.FEvents, 5);
    EXPECT_EQ(loaded.FDiameter, 37900u);

    // Another user's file beside it that this one may not even read: the defaults.
    class UnreadableBeside : public FaultyFileSystem {
    public:
        std::string beside;
        FileHandle Open(const std::string& path, OpenMode mode, uint32_t permissions) override
        {
            if (path == beside) {
                errno = EACCES;
                return NoFile;
            }
            return FaultyFileSystem::Open(path, mode, permissions);
        }
    } unreadable;
    unreadable.beside = folder.Path("reelwise.ini");
    const SettingsPlace fresh{folder.Path("none/reelwise.ini"), true, unreadable.beside};
    EXPECT_EQ(LoadSettings(fresh, loaded, unreadable), 0);
    EXPECT_EQ(loaded.FEvents, 0);
}

// A program in a folder whose name is not ASCII finds the file beside it
// (on Windows the file layer takes the path as UTF-8, whatever the code page).
TEST(SettingsPlace, AFolderWithLettersBeyondAsciiFindsTheFileBesideTheProgram)
{
    const TempFolder folder;
    const std::string tools = folder.Path("J\xC3\xBCrgen Z\xC3\xA4hler");  // "Jürgen Zähler" in UTF-8
    ASSERT_TRUE(FileSystem::Native().MakeFolders(tools));
    WriteWholeFile(tools + "/reelwise.ini", "[General]\r\nEvents=7\r\n");
    const SettingsPlace place = ChooseSettingsPlace(tools + "/reelwise.exe", CopyKind::Portable, folder.Path("config"));
    EXPECT_EQ(place.path, tools + "/reelwise.ini");
    EXPECT_FALSE(place.inUserConfig);
    Counter counter;
    LoadSettings(place.path, counter);
    EXPECT_EQ(counter.FEvents, 7);
}

TEST(SettingsPlace, TheFirstSaveMakesThePerUserFolder)
{
    const TempFolder folder;
    Counter counter;
    counter.FEvents = 3201;
    std::vector<std::string> reports;
    const auto report = [&](const Exception& e) { reports.push_back(e.Message()); };
    SaveSettings(SettingsPlace{folder.Path("config/reelwise/reelwise.ini"), true}, counter, 0, report);
    EXPECT_EQ(reports, std::vector<std::string>{});
    EXPECT_EQ(folder.Read("config/reelwise/reelwise.ini"),
              "[General]\r\nEvents=3201\r\nDiameter=37900\r\nSpeed=19050\r\nStep=16\r\nMode=0\r\n\r\n");
    Counter loaded;
    LoadSettings(folder.Path("config/reelwise/reelwise.ini"), loaded);
    EXPECT_EQ(loaded.FEvents, 3201);

    // Beside the program no folder is made: a missing one is a failure.
    SaveSettings(SettingsPlace{folder.Path("gone/reelwise.ini"), false}, counter, 0, report);
    EXPECT_EQ(reports, std::vector<std::string>{"Cannot create file " + folder.Path("gone/reelwise.ini")});
    EXPECT_FALSE(folder.Exists("gone"));

    // No place at all: nothing is written anywhere, and the close says so.
    reports.clear();
    SaveSettings(SettingsPlace{"", true}, counter, 0, report);
    EXPECT_EQ(reports, std::vector<std::string>{"Cannot create file reelwise.ini"});
}

}  // namespace
}  // namespace reelwise

namespace reelwise {
namespace {

// The tape's section: its marks and plan read back as written, a file
// without it read as no tape, and what no mark is passed over.
TEST(SettingsTape, TheTapesSectionRoundTripsAndBadMarksArePassedOver)
{
    const TempFolder folder;
    const SettingsPlace place{folder.Path("r.ini")};
    folder.Write("r.ini", FreshFile);
    EXPECT_EQ(ReadSettings(place).tape, std::nullopt);

    ProgramSettings settings;
    settings.tape = StoredTape{1200, {{"Zero", -5, 0}, {"Chorus, bar 2", 800, 1}, {"Mark 2", -(int64_t{1} << 36), 2}},
                               548640000, 1, 28500, 114300};
    WriteSettings(place, settings, [](const Exception& e) { ADD_FAILURE() << e.Message(); });
    const std::optional<StoredTape> read = ReadSettings(place).tape;
    ASSERT_TRUE(read);
    EXPECT_EQ(read->here, 1200);
    EXPECT_EQ(read->marks, settings.tape->marks);
    EXPECT_EQ(read->length, 548640000);
    EXPECT_EQ(read->startMark, 1);
    EXPECT_EQ(read->recordingTenths, 28500);
    EXPECT_EQ(read->hubDiameter, 114300u);
    // The designed keys stay as they were.
    EXPECT_EQ(ReadWholeFile(folder.Path("r.ini")).value_or("").rfind(FreshFile, 0), 0u);

    // A mark deleted since: its key is emptied, and read as no mark.
    settings.tape->marks.pop_back();
    settings.tape->recordingTenths.reset();
    settings.tape->hubDiameter = 0;  // the first hub again
    WriteSettings(place, settings, [](const Exception& e) { ADD_FAILURE() << e.Message(); });
    EXPECT_EQ(ReadSettings(place).tape->marks.size(), 2u);
    EXPECT_EQ(ReadSettings(place).tape->recordingTenths, std::nullopt);
    EXPECT_EQ(ReadSettings(place).tape->hubDiameter, 0u);

    folder.Write("r.ini", "[Tape]\r\nPosition=x\r\nMark1=12\r\nMark2=,a\r\nMark3=9,\r\nMark4=99999999999999999999,b\r\n"
                          "Mark5=7,ok\r\nLength=-\r\nHub=-60000\r\n");
    const std::optional<StoredTape> odd = ReadSettings(place).tape;
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->here, 0);
    EXPECT_EQ(odd->marks, (std::vector<Mark>{{"Zero", 0, 0}, {"ok", 7, 5}}));
    EXPECT_EQ(odd->length, 0);
    EXPECT_EQ(odd->hubDiameter, 0u);
}

// Marks keep their ids: a gap in the numbering is no end of the list, and
// the start names a mark, not a place in the list.
TEST(SettingsTape, MarksKeepTheirIdsAcrossGaps)
{
    const TempFolder folder;
    const SettingsPlace place{folder.Path("r.ini")};
    folder.Write("r.ini", "[Tape]\r\nPosition=0\r\nMark1=10,Intro\r\nMark3=30,Coda\r\nMark10000=40,Last\r\n"
                          "Mark10001=50,Beyond\r\nStart=3\r\n");
    const std::optional<StoredTape> read = ReadSettings(place).tape;
    ASSERT_TRUE(read);
    EXPECT_EQ(read->marks, (std::vector<Mark>{{"Zero", 0, 0}, {"Intro", 10, 1}, {"Coda", 30, 3}, {"Last", 40, 10000}}));
    EXPECT_EQ(read->startMark, 3);

    // Written back under the same ids: Mark1 deleted leaves Mark3 where it was.
    ProgramSettings settings;
    settings.tape = *read;
    settings.tape->marks.erase(settings.tape->marks.begin() + 1);
    WriteSettings(place, settings, [](const Exception& e) { ADD_FAILURE() << e.Message(); });
    const std::string text = ReadWholeFile(folder.Path("r.ini")).value_or("");
    EXPECT_NE(text.find("Mark1=\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Mark3=30,Coda\r\n"), std::string::npos) << text;
    EXPECT_EQ(ReadSettings(place).tape->marks, settings.tape->marks);
}

// Each stored value of the plan is read by its own rule and range: what
// lies outside (a number that would overflow a sum, a hub no reel has)
// reads as not given, never held to the range.
TEST(SettingsTape, PlanValuesOutsideTheirRangeReadAsNotGiven)
{
    const TempFolder folder;
    const SettingsPlace place{folder.Path("r.ini")};
    struct Case {
        const char* line;
        int64_t length;
        std::optional<int64_t> recording;
        uint32_t hub;
    };
    const Case cases[] = {
        {"Length=9223372036854775807", 0, std::nullopt, 0},
        {"Length=100000000000", 100000000000, std::nullopt, 0},
        {"Length=100000000001", 0, std::nullopt, 0},
        {"Length=0", 0, std::nullopt, 0},
        {"Recording=9223372036854775807", 0, std::nullopt, 0},
        {"Recording=3600000", 0, 3600000, 0},
        {"Recording=3600001", 0, std::nullopt, 0},
        {"Recording=-60", 0, std::nullopt, 0},
        {"Hub=4294967295", 0, std::nullopt, 0},
        {"Hub=9999", 0, std::nullopt, 0},
        {"Hub=10000", 0, std::nullopt, 10000},
        {"Hub=300000", 0, std::nullopt, 300000},
        {"Hub=300001", 0, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        folder.Write("r.ini", std::string("[Tape]\r\nPosition=0\r\n") + c.line + "\r\n");
        const std::optional<StoredTape> read = ReadSettings(place).tape;
        ASSERT_TRUE(read) << c.line;
        EXPECT_EQ(read->length, c.length) << c.line;
        EXPECT_EQ(read->recordingTenths, c.recording) << c.line;
        EXPECT_EQ(read->hubDiameter, c.hub) << c.line;
    }
    // A typed hub stays typed, also at a common reel's size.
    folder.Write("r.ini", "[Tape]\r\nPosition=0\r\nHub=60000\r\nHubTyped=1\r\n");
    EXPECT_TRUE(ReadSettings(place).tape->hubTyped);
    folder.Write("r.ini", "[Tape]\r\nPosition=0\r\nHub=60000\r\n");
    EXPECT_FALSE(ReadSettings(place).tape->hubTyped);
}

// The tape's section alone, as a mark is added: the counter's section
// stays as the file has it.
// The speed the meter measured as the tape last played: kept in cm/s to 1
// um/s with the selected speed it was measured with, emptied once the deck
// keeps none, and taken only with that selected speed beside it.
TEST(SettingsTape, TheMeasuredSpeedIsKeptWithTheSpeedSelected)
{
    const TempFolder folder;
    const SettingsPlace place{folder.Path("r.ini")};
    const auto fail = [](const Exception& e) { ADD_FAILURE() << e.Message(); };
    folder.Write("r.ini", FreshFile);
    StoredTape tape{5, {{"Zero", 0, 0}, {"Mark 1", 5, 1}}, 0, 0, std::nullopt, 0, false};
    // None measured: the file has no key for it.
    WriteTapeSettings(place, tape, fail);
    EXPECT_EQ(folder.Read("r.ini").find("Measured"), std::string::npos) << folder.Read("r.ini");

    // 1 % slow of 19.05 cm/s, to a tenth of a um/s: 188595.0 um/s as written.
    tape.measured = MeasuredPlaying{188594.96, 19050};
    WriteTapeSettings(place, tape, fail);
    EXPECT_NE(folder.Read("r.ini").find("MeasuredSpeed=18.8595\r\nMeasuredFor=19050\r\n"), std::string::npos)
        << folder.Read("r.ini");
    ProgramSettings read = ReadSettings(place);
    ASSERT_TRUE(read.tape && read.tape->measured);
    EXPECT_NEAR(read.tape->measured->micrometresPerSecond, 188595, 1e-6);
    EXPECT_EQ(read.tape->measured->selectedSpeed, 19050);
    EXPECT_EQ(read.refused, std::vector<std::string>{});

    // A new tape keeps none: both keys emptied.
    tape.measured.reset();
    WriteTapeSettings(place, tape, fail);
    EXPECT_NE(folder.Read("r.ini").find("MeasuredSpeed=\r\nMeasuredFor=\r\n"), std::string::npos)
        << folder.Read("r.ini");
    read = ReadSettings(place);
    EXPECT_EQ(read.tape->measured, std::nullopt);
    EXPECT_EQ(read.refused, std::vector<std::string>{});

    // A speed without the selected speed it belongs to, or with one that is
    // none, is not taken, and said.
    const struct {
        const char* keys;
        std::vector<std::string> refused;
    } cases[] = {
        {"MeasuredSpeed=18.8595\r\n",
         {"[Tape] MeasuredSpeed=18.8595: no MeasuredFor beside it; read as not given"}},
        {"MeasuredSpeed=18.8595\r\nMeasuredFor=\r\n",
         {"[Tape] MeasuredSpeed=18.8595: no MeasuredFor beside it; read as not given"}},
        {"MeasuredSpeed=18.8595\r\nMeasuredFor=-5\r\n",
         {"[Tape] MeasuredFor=-5: no selected speed of 0 or above; read as not given"}},
        {"MeasuredSpeed=18.8595\r\nMeasuredFor=fast\r\n",
         {"[Tape] MeasuredFor=fast: no selected speed of 0 or above; read as not given"}},
        {"MeasuredFor=19050\r\n", {}},  // no speed: nothing to take
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        const std::string file = FreshFile + "[Tape]\r\nPosition=5\r\nZero=0\r\nMark1=5,Mark 1\r\n" + c.keys;
        folder.Write("r.ini", file);
        read = ReadSettings(place);
        ASSERT_TRUE(read.tape);
        EXPECT_EQ(read.tape->measured, std::nullopt);
        EXPECT_EQ(read.refused, c.refused);
        // Written back as read, the text stays for the user to mend.
        WriteTapeSettings(place, *read.tape, fail);
        EXPECT_NE(folder.Read("r.ini").find(c.keys), std::string::npos) << folder.Read("r.ini");
    }
}

TEST(SettingsTape, TheTapesSectionIsWrittenAlone)
{
    const TempFolder folder;
    const SettingsPlace place{folder.Path("r.ini")};
    folder.Write("r.ini", FreshFile);
    StoredTape tape{5, {{"Zero", 0, 0}, {"Mark 1", 5, 1}}, 0, 0, std::nullopt, 0, false};
    WriteTapeSettings(place, tape, [](const Exception& e) { ADD_FAILURE() << e.Message(); });
    const std::string text = ReadWholeFile(folder.Path("r.ini")).value_or("");
    EXPECT_EQ(text.rfind(FreshFile, 0), 0u) << text;
    EXPECT_EQ(ReadSettings(place).tape->marks, tape.marks);
}

}  // namespace
}  // namespace reelwise

namespace reelwise {
namespace {

// A file with every key of [Sensor], [Tape] and [Deck] given, each value one that
// the read takes as written; a case puts one value in place of the given.
struct Line {
    const char* section;
    const char* key;
    std::string value;
};
const Line FullFile[] = {
    {"General", "Events", "1000"},     {"General", "Diameter", "37900"},     {"General", "Speed", "19050"},
    {"General", "Step", "16"},         {"General", "Mode", "2"},             {"Sensor", "Port", "/dev/ttyACM0"},
    {"Sensor", "Baud", "115200"},      {"Tape", "Position", "40"},           {"Tape", "Zero", "-3"},
    {"Tape", "Mark1", "10,Intro"},     {"Tape", "Mark2", "30,Coda"},         {"Tape", "Length", "548640000"},
    {"Tape", "Start", "2"},            {"Tape", "Recording", "27300"},       {"Tape", "Hub", "60000"},
    {"Tape", "HubTyped", "1"},         {"Tape", "MeasuredSpeed", "18.8595"}, {"Tape", "MeasuredFor", "19050"},
    {"Deck", "PulseMs", "50"},         {"Deck", "ActiveLow", "1"},           {"Deck", "Held", "1"},
    {"Deck", "PauseAfterStopMs", "2000"}, {"Deck", "Approach", "Pulses"},    {"Deck", "ApproachPulseMs", "60"},
    {"Deck", "BrakeLagMs", "40"},      {"Deck", "BrakeForward", "3500"},     {"Deck", "BrakeBack", "2500"},
    {"Deck", "StopsLearned", "7"},     {"Deck", "Tolerance", "2"},
};

// The full file with one key's value replaced, or added at the end of its
// section where the file has no such key.
std::string FileWith(const std::string& section, const std::string& key, const std::string& value)
{
    std::string text;
    bool added = false;
    for (size_t i = 0; i < std::size(FullFile); ++i) {
        const Line& line = FullFile[i];
        if (i == 0 || section != FullFile[i - 1].section)
            text += std::string("[") + line.section + "]\r\n";
        const bool replaced = line.section == section && line.key == key;
        added = added || replaced;
        text += std::string(line.key) + "=" + (replaced ? value : line.value) + "\r\n";
        if (!added && line.section == section && (i + 1 == std::size(FullFile) || section != FullFile[i + 1].section)) {
            text += key + "=" + value + "\r\n";
            added = true;
        }
        if (i + 1 == std::size(FullFile) || std::string(line.section) != FullFile[i + 1].section)
            text += "\r\n";
    }
    return text;
}

// What the file read as, the refusals apart.
void ExpectSameSettings(const ProgramSettings& read, const ProgramSettings& expected)
{
    EXPECT_EQ(read.counter.FEvents, expected.counter.FEvents);
    EXPECT_EQ(read.counter.FDiameter, expected.counter.FDiameter);
    EXPECT_EQ(read.counter.FSpeed, expected.counter.FSpeed);
    EXPECT_EQ(read.counter.FStep, expected.counter.FStep);
    EXPECT_EQ(read.mode, expected.mode);
    EXPECT_EQ(read.sensor, expected.sensor);
    EXPECT_EQ(read.tape, expected.tape);
    EXPECT_EQ(read.deck, expected.deck);
}

// A value of [Sensor], [Tape] or [Deck] that cannot be taken as written is said, in
// a line naming its section, key and value and what it was read as; the
// file reads as it would with that value written as it was read, and
// nothing else changes. [General]'s keys take their defaults silently.
TEST(SettingsRefused, EachValueNotTakenIsSaidAndReadAsItsLineSays)
{
    const TempFolder folder;
    const SettingsPlace place{folder.Path("r.ini")};
    const std::string utf8Name = std::string(36, 'x') + "\xC3\xA9\xC3\xA9\xC3\xA9";  // 42 bytes, "é" across byte 37
    struct Case {
        const char* section;
        const char* key;
        std::string value;
        const char* readAs;  // the value that reads the same without a word
        const char* why;     // "": taken as written
        std::string shown = {};  // the value in the line, where it is cut short
    };
    const Case cases[] = {
        {"General", "Events", "abc", "0", ""},
        {"General", "Speed", "99999999999", "19050", ""},
        {"Sensor", "Baud", "fast", "115200", "no whole number; read as 115200"},
        {"Sensor", "Baud", "0x1C200", "115200", ""},
        {"Sensor", "Baud", "12345", "12345", ""},  // the port says it cannot take it
        {"Tape", "Position", "x", "0", "no whole number of events; read as 0"},
        {"Tape", "Position", "", "0", ""},
        {"Tape", "Position", "99999999999", "68719476736", "more than 68719476736 events from 0; held at 68719476736"},
        {"Tape", "Zero", "-99999999999", "-68719476736", "more than 68719476736 events from 0; held at -68719476736"},
        {"Tape", "Mark1", "abc", "", "no events,name; passed over"},
        {"Tape", "Mark1", "12,", "", "no events,name; passed over"},
        {"Tape", "Mark1", ",Intro", "", "no events,name; passed over"},
        {"Tape", "Mark1", "1\t0,Intro", "", "no events,name; passed over", "1?0,Intro"},
        {"Tape", "Mark1", "99999999999,Intro", "68719476736,Intro",
         "more than 68719476736 events from 0; held at 68719476736"},
        {"Tape", "Mark3", utf8Name, "", "no events,name; passed over", std::string(36, 'x') + "..."},
        {"Tape", "Length", "9223372036854775807", "0", "longer than 100 km; read as not given"},
        {"Tape", "Length", "100000000001", "0", "longer than 100 km; read as not given"},
        {"Tape", "Length", "100000000000", "100000000000", ""},
        {"Tape", "Length", "0", "0", ""},
        {"Tape", "Length", "-1", "0", "below 0; read as not given"},
        {"Tape", "Length", "548.64", "0", "no whole number of micrometres; read as not given"},
        {"Tape", "Length", std::string(100, '9'), "0", "no whole number of micrometres; read as not given",
         std::string(37, '9') + "..."},
        {"Tape", "Recording", "abc", "", "no whole number of tenths of a second; read as not given"},
        {"Tape", "Recording", "0", "", "not above 0; read as not given"},
        {"Tape", "Recording", "3600001", "", "longer than 6000 minutes; read as not given"},
        {"Tape", "Recording", "3600000", "3600000", ""},
        {"Tape", "Recording", "", "", ""},
        {"Tape", "Hub", "5000", "", "narrower than 10 mm; read as not given"},
        {"Tape", "Hub", "-60000", "", "narrower than 10 mm; read as not given"},
        {"Tape", "Hub", "300001", "", "wider than 300 mm; read as not given"},
        {"Tape", "Hub", "sixty", "", "no whole number of micrometres; read as not given"},
        {"Tape", "Hub", "0", "0", ""},
        {"Tape", "HubTyped", "yes", "0", "neither 0 nor 1; read as 0"},
        {"Tape", "HubTyped", "2", "0", "neither 0 nor 1; read as 0"},
        {"Tape", "Start", "abc", "0", "no mark's id; read as the zero mark"},
        {"Tape", "Start", "7", "0", "no mark has this id; read as the zero mark"},
        {"Tape", "Start", "0x2", "2", ""},
        {"Tape", "MeasuredSpeed", "fast", "", "no speed in cm/s; read as not given"},
        {"Tape", "MeasuredSpeed", "inf", "", "no speed in cm/s; read as not given"},
        {"Tape", "MeasuredSpeed", "18,8595", "", "no speed in cm/s; read as not given"},
        {"Tape", "MeasuredSpeed", "27", "", "within 6 % of no deck's speed; read as not given"},
        {"Tape", "MeasuredSpeed", "-19.05", "", "within 6 % of no deck's speed; read as not given"},
        {"Tape", "MeasuredSpeed", "9.0", "9.0", ""},  // 5.5 % slow of 9.525
        {"Tape", "MeasuredSpeed", "", "", ""},
        {"Tape", "MeasuredFor", "0", "0", ""},  // none was selected
        {"Tape", "MeasuredFor", "9525", "9525", ""},
        {"Deck", "PulseMs", "10", "10", ""},
        {"Deck", "PulseMs", "1000", "1000", ""},
        {"Deck", "PulseMs", "9", "100", "outside 10 to 1000 ms; read as 100"},
        {"Deck", "PulseMs", "1001", "100", "outside 10 to 1000 ms; read as 100"},
        {"Deck", "PulseMs", "fast", "100", "no whole number; read as 100"},
        {"Deck", "PulseMs", "99999999999999999999", "100", "no whole number; read as 100"},
        {"Deck", "PulseMs", "", "100", ""},
        {"Deck", "ActiveLow", "2", "0", "neither 0 nor 1; read as 0"},
        {"Deck", "Held", "yes", "0", "neither 0 nor 1; read as 0"},
        {"Deck", "PauseAfterStopMs", "-1", "0", "outside 0 to 5000 ms; read as 0"},
        {"Deck", "PauseAfterStopMs", "5000", "5000", ""},
        {"Deck", "Approach", "play", "Play", ""},
        {"Deck", "Approach", "1", "Play", "neither Play nor Pulses; read as Play"},
        {"Deck", "Approach", "slow", "Play", "neither Play nor Pulses; read as Play"},
        {"Deck", "ApproachPulseMs", "0", "80", "outside 10 to 1000 ms; read as 80"},
        {"Deck", "BrakeLagMs", "1001", "50", "outside 0 to 1000 ms; read as 50"},
        {"Deck", "BrakeForward", "0", "500", "outside 1 to 1000000 events/s^2; read as 500"},
        {"Deck", "BrakeBack", "1000001", "500", "outside 1 to 1000000 events/s^2; read as 500"},
        {"Deck", "StopsLearned", "2147483648", "0", "outside 0 to 2147483647; read as 0"},
        {"Deck", "Tolerance", "1001", "1", "outside 0 to 1000 events; read as 1"},
        {"Deck", "Tolerance", "0", "0", ""},
        {"Deck", "Preset", "Studio", "Studio", ""},  // a key of the user's own: kept, not read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        folder.Write("r.ini", FileWith(c.section, c.key, c.readAs));
        const ProgramSettings expected = ReadSettings(place);
        EXPECT_EQ(expected.refused, std::vector<std::string>{});
        folder.Write("r.ini", FileWith(c.section, c.key, c.value));
        const ProgramSettings read = ReadSettings(place);
        const std::string line = std::string("[") + c.section + "] " + c.key + "=" +
                                 (c.shown.empty() ? c.value : c.shown) + ": " + c.why;
        EXPECT_EQ(read.refused, *c.why == '\0' ? std::vector<std::string>{} : std::vector<std::string>{line});
        ExpectSameSettings(read, expected);
    }
}

// A value not taken stays in the file as written, through every write,
// until the value it was read as changes: nothing the user wrote is lost
// because the program could not read it.
TEST(SettingsRefused, AValueNotTakenStaysInTheFileUntilItsValueChanges)
{
    const TempFolder folder;
    const SettingsPlace place{folder.Path("r.ini")};
    const std::string file = FreshFile +
                             "[Sensor]\r\nPort=COM3\r\nBaud=fast\r\n\r\n"
                             "[Tape]\r\nPosition=99999999999\r\nZero=x\r\nMark1=abc\r\nMark2=7,ok\r\n"
                             "Mark3=99999999999,far\r\nLength=9223372036854775807\r\nStart=9\r\nRecording=-1\r\n"
                             "Hub=5000\r\nHubTyped=1\r\n\r\n";
    folder.Write("r.ini", file);
    ProgramSettings settings = ReadSettings(place);
    EXPECT_EQ(settings.refused.size(), 9u);  // all but HubTyped, which a hub not taken leaves unread
    const auto fail = [](const Exception& e) { ADD_FAILURE() << e.Message(); };
    WriteSettings(place, settings, fail);
    EXPECT_EQ(folder.Read("r.ini"), file);
    ASSERT_TRUE(settings.tape);
    WriteTapeSettings(place, *settings.tape, fail);
    EXPECT_EQ(folder.Read("r.ini"), file);

    // Each value changed is written; the others stay as they were.
    StoredTape& tape = *settings.tape;
    tape.here = 5;
    tape.length = 548640000;
    tape.recordingTenths = 27300;
    tape.marks.pop_back();  // Mark3, deleted
    settings.sensor->baud = 9600;
    WriteSettings(place, settings, fail);
    const std::string text = folder.Read("r.ini");
    for (const char* line : {"Baud=9600\r\n", "Position=5\r\n", "Zero=x\r\n", "Mark1=abc\r\n", "Mark2=7,ok\r\n",
                             "Mark3=\r\n", "Length=548640000\r\n", "Start=9\r\n", "Recording=27300\r\n",
                             "Hub=5000\r\nHubTyped=1\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    tape.startMark = 2;
    tape.marks.front().events = 4;
    tape.hubDiameter = 114300;
    tape.hubTyped = false;
    WriteTapeSettings(place, tape, fail);
    const std::string mended = folder.Read("r.ini");
    for (const char* line : {"Zero=4\r\n", "Mark1=abc\r\n", "Start=2\r\n", "Hub=114300\r\nHubTyped=\r\n"})
        EXPECT_NE(mended.find(line), std::string::npos) << line << " in\n" << mended;
    EXPECT_EQ(ReadSettings(place).refused, std::vector<std::string>{"[Tape] Mark1=abc: no events,name; passed over"});
}

// The deck's section: read where the file has any of its keys, written
// where the settings have a deck, alone as the locator learns, and the
// braking learned as fractions kept to its units and ranges.
TEST(SettingsDeck, TheDecksSectionRoundTripsInItsUnits)
{
    const TempFolder folder;
    const SettingsPlace place{folder.Path("r.ini")};
    const auto fail = [](const Exception& e) { ADD_FAILURE() << e.Message(); };
    folder.Write("r.ini", FreshFile);
    EXPECT_EQ(ReadSettings(place).deck, std::nullopt);
    WriteSettings(place, ReadSettings(place), fail);
    EXPECT_EQ(folder.Read("r.ini"), FreshFile);  // no deck: no section

    folder.Write("r.ini", FreshFile + "[Deck]\r\nHeld=1\r\n");
    DeckSettings heldOnly;
    heldOnly.profile.held = true;
    EXPECT_EQ(ReadSettings(place).deck, heldOnly);  // the others their defaults

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        Locator::Braking learned;
        const char* lines;  // as written
        Locator::Braking read;
    } cases[] = {
        {"the defaults", {}, "BrakeLagMs=50\r\nBrakeForward=500\r\nBrakeBack=500\r\nStopsLearned=0\r\n",
         {}},
        {"fractions rounded", {0.0437, 2345.6, 1999.4, 12},
         "BrakeLagMs=44\r\nBrakeForward=2346\r\nBrakeBack=1999\r\nStopsLearned=12\r\n", {0.044, 2346, 1999, 12}},
        {"held to the ranges", {5.0, 1e12, 0.1, -3},
         "BrakeLagMs=1000\r\nBrakeForward=1000000\r\nBrakeBack=1\r\nStopsLearned=0\r\n", {1.0, 1e6, 1, 0}},
        {"no number is the default", {nan, nan, -nan, 1},
         "BrakeLagMs=50\r\nBrakeForward=500\r\nBrakeBack=500\r\nStopsLearned=1\r\n", {0.05, 500, 500, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.Write("r.ini", FreshFile);
        DeckSettings deck;
        deck.profile = FindDeckPreset("Deck with no slow speed (wind pulses)")->profile;
        deck.braking = c.learned;
        deck.toleranceEvents = 3;
        WriteDeckSettings(place, deck, fail);
        const std::string text = folder.Read("r.ini");
        EXPECT_EQ(text.rfind(FreshFile, 0), 0u) << text;  // the counter's section as it was
        EXPECT_NE(text.find("[Deck]\r\nPulseMs=100\r\nActiveLow=0\r\nHeld=0\r\nPauseAfterStopMs=0\r\n"
                            "Approach=Pulses\r\nApproachPulseMs=80\r\n" +
                            std::string(c.lines) + "Tolerance=3\r\n"),
                  std::string::npos)
            << text;
        const ProgramSettings read = ReadSettings(place);
        EXPECT_EQ(read.refused, std::vector<std::string>{});
        ASSERT_TRUE(read.deck);
        EXPECT_EQ(read.deck->profile, deck.profile);
        EXPECT_EQ(read.deck->toleranceEvents, 3);
        EXPECT_DOUBLE_EQ(read.deck->braking.lagSeconds, c.read.lagSeconds);
        EXPECT_EQ(read.deck->braking.forwardDecel, c.read.forwardDecel);
        EXPECT_EQ(read.deck->braking.backDecel, c.read.backDecel);
        EXPECT_EQ(read.deck->braking.stopsLearned, c.read.stopsLearned);
        // Read and written again, the file stays as it is.
        WriteSettings(place, read, fail);
        EXPECT_EQ(folder.Read("r.ini"), text);
    }
}

// MIDI's section: none until MIDI is set up; written in its units and
// read back as written; a value that is no value of its kind or out of
// its range is said and read as its default, and stays in the file until
// the user changes it.
TEST(SettingsMidi, TheMidiSectionRoundTripsAndRefusesWhatItCannotTake)
{
    const TempFolder folder;
    const SettingsPlace place{folder.Path("r.ini")};
    const auto fail = [](const Exception& e) { ADD_FAILURE() << e.Message(); };
    folder.Write("r.ini", FreshFile);
    EXPECT_EQ(ReadSettings(place).midi, std::nullopt);
    WriteSettings(place, ReadSettings(place), fail);
    EXPECT_EQ(folder.Read("r.ini"), FreshFile);  // no MIDI: no section

    const struct {
        MidiChoice midi;
        const char* lines;
    } written[] = {
        {{}, "Enabled=0\r\nRate=25\r\nOffsetSeconds=0\r\nDeviceId=127\r\nOutPort=\r\nInPort=\r\n"},
        {{true, midi::FrameRate::Fps2997Drop, 3600, 16, "Ardour:MTC in", "Ardour:MMC out"},
         "Enabled=1\r\nRate=29.97 drop\r\nOffsetSeconds=3600\r\nDeviceId=16\r\nOutPort=Ardour:MTC in\r\n"
         "InPort=Ardour:MMC out\r\n"},
        {{true, midi::FrameRate::Fps24, -2.5, 0, "", ""},
         "Enabled=1\r\nRate=24\r\nOffsetSeconds=-2.5\r\nDeviceId=0\r\nOutPort=\r\nInPort=\r\n"},
        {{false, midi::FrameRate::Fps30, 0.001, 127, "", ""},
         "Enabled=0\r\nRate=30\r\nOffsetSeconds=0.001\r\nDeviceId=127\r\nOutPort=\r\nInPort=\r\n"},
    };
    for (const auto& c : written) {
        SCOPED_TRACE(c.lines);
        folder.Write("r.ini", FreshFile);
        WriteMidiSettings(place, c.midi, fail);
        const std::string text = folder.Read("r.ini");
        EXPECT_EQ(text, FreshFile + "[Midi]\r\n" + c.lines + "\r\n");
        const ProgramSettings read = ReadSettings(place);
        EXPECT_EQ(read.refused, std::vector<std::string>{});
        EXPECT_EQ(read.midi, c.midi);
        WriteSettings(place, read, fail);
        EXPECT_EQ(folder.Read("r.ini"), text);
    }

    const std::string bad = FreshFile +
                            "[Midi]\r\nEnabled=yes\r\nRate=29.97\r\nOffsetSeconds=1e9\r\nDeviceId=200\r\n";
    folder.Write("r.ini", bad);
    const ProgramSettings read = ReadSettings(place);
    EXPECT_EQ(read.midi, MidiChoice{});
    EXPECT_EQ(read.refused, (std::vector<std::string>{
                                "[Midi] Enabled=yes: neither 0 nor 1; read as 0",
                                "[Midi] Rate=29.97: neither 24, 25, 29.97 drop nor 30; read as 25",
                                "[Midi] OffsetSeconds=1e9: outside -86400 to 86400 s; read as 0",
                                "[Midi] DeviceId=200: no whole number from 0 to 127; read as 127",
                            }));
    // Written back unchanged, the refused texts stay for the user to mend;
    // a value changed replaces its text.
    WriteSettings(place, read, fail);
    EXPECT_NE(folder.Read("r.ini").find("Rate=29.97\r\n"), std::string::npos);
    MidiChoice changed = *read.midi;
    changed.rate = midi::FrameRate::Fps30;
    WriteMidiSettings(place, changed, fail);
    const std::string text = folder.Read("r.ini");
    EXPECT_NE(text.find("Rate=30\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("OffsetSeconds=1e9\r\n"), std::string::npos) << text;
}

// A deck's value not taken stays in the file as written until the value it
// was read as changes, as the tape's do.
TEST(SettingsDeck, AValueNotTakenStaysUntilItsValueChanges)
{
    const TempFolder folder;
    const SettingsPlace place{folder.Path("r.ini")};
    const auto fail = [](const Exception& e) { ADD_FAILURE() << e.Message(); };
    const std::string file = FreshFile +
                             "[Deck]\r\nPulseMs=5000\r\nActiveLow=0\r\nHeld=0\r\nPauseAfterStopMs=0\r\n"
                             "Approach=slow\r\nApproachPulseMs=80\r\nBrakeLagMs=50\r\nBrakeForward=500\r\n"
                             "BrakeBack=500\r\nStopsLearned=0\r\nTolerance=1\r\nEndMarginM=5\r\n\r\n";
    folder.Write("r.ini", file);
    ProgramSettings settings = ReadSettings(place);
    EXPECT_EQ(settings.refused, (std::vector<std::string>{"[Deck] PulseMs=5000: outside 10 to 1000 ms; read as 100",
                                                          "[Deck] Approach=slow: neither Play nor Pulses; read as Play"}));
    ASSERT_TRUE(settings.deck);
    EXPECT_EQ(*settings.deck, DeckSettings{});
    WriteSettings(place, settings, fail);
    EXPECT_EQ(folder.Read("r.ini"), file);
    WriteDeckSettings(place, *settings.deck, fail);
    EXPECT_EQ(folder.Read("r.ini"), file);

    settings.deck->profile.pulseMs = 50;
    WriteDeckSettings(place, *settings.deck, fail);
    const std::string text = folder.Read("r.ini");
    EXPECT_NE(text.find("PulseMs=50\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Approach=slow\r\n"), std::string::npos) << text;
    EXPECT_EQ(ReadSettings(place).refused,
              std::vector<std::string>{"[Deck] Approach=slow: neither Play nor Pulses; read as Play"});
}

// A read's expected page choice, its address as a literal.
struct PageRead {
    int32_t port = DefaultPagePort;
    bool network = false;
    bool serve = false;
    const char* address = "";

    PageChoice Choice() const { return {port, network, serve, address}; }
};

// A [Page] section as a file has it: what is read of it, and what is said
// of the values not taken.
struct PageCase {
    const char* section;
    PageRead read;
    std::vector<std::string> refused;
};

// Each section read as the case says, and written back unchanged: a value
// not taken stays as written, and is said again.
void ExpectPageSectionsRead(const TempFolder& folder, std::span<const PageCase> cases)
{
    const SettingsPlace place{folder.Path("r.ini")};
    const auto fail = [](const Exception& e) { ADD_FAILURE() << e.Message(); };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.section);
        folder.Write("r.ini", FreshFile + "[Page]\r\n" + c.section + "\r\n");
        const ProgramSettings read = ReadSettings(place);
        ASSERT_TRUE(read.page);
        EXPECT_EQ(*read.page, c.read.Choice());
        EXPECT_EQ(read.refused, c.refused);
        WriteSettings(place, read, fail);
        const ProgramSettings again = ReadSettings(place);
        EXPECT_EQ(again.page, read.page);
        EXPECT_EQ(again.refused, c.refused);
    }
}

// The phone page's section: none until the page's window was made; its
// port held to the ports a user may open, its switches 0 or 1, each value
// not taken said and kept as written until it changes.
TEST(SettingsPage, ThePagesSectionRoundTripsAndRefusesWhatIsNoPortOrSwitch)
{
    const TempFolder folder;
    const SettingsPlace place{folder.Path("r.ini")};
    const auto fail = [](const Exception& e) { ADD_FAILURE() << e.Message(); };
    folder.Write("r.ini", FreshFile);
    EXPECT_EQ(ReadSettings(place).page, std::nullopt);
    WriteSettings(place, ReadSettings(place), fail);
    EXPECT_EQ(folder.Read("r.ini"), FreshFile);

    const PageCase cases[] = {
        {"Port=9000\r\nNetwork=1\r\nServe=1\r\n", {9000, true, true}, {}},
        {"Port=1024\r\nNetwork=0\r\nServe=0\r\n", {1024, false, false}, {}},
        {"Port=65535\r\n", {65535, false, false}, {}},
        {"Serve=1\r\n", {8765, false, true}, {}},
        {"Port=\r\nNetwork=\r\nServe=\r\n", {}, {}},
        {"Port=80\r\nNetwork=yes\r\nServe=2\r\n",
         {},
         {"[Page] Port=80: no port from 1024 to 65535; read as 8765", "[Page] Network=yes: neither 0 nor 1; read as 0",
          "[Page] Serve=2: neither 0 nor 1; read as 0"}},
        {"Port=65536\r\n", {}, {"[Page] Port=65536: no port from 1024 to 65535; read as 8765"}},
        {"Port=-8765\r\n", {}, {"[Page] Port=-8765: no port from 1024 to 65535; read as 8765"}},
        {"Port=99999999999999999999\r\n", {}, {"[Page] Port=99999999999999999999: no port from 1024 to 65535; read as 8765"}},
    };
    ExpectPageSectionsRead(folder, cases);
    ProgramSettings settings = ReadSettings(place);
    settings.page = PageChoice{8800, true, false, ""};
    WriteSettings(place, settings, fail);
    const std::string text = folder.Read("r.ini");
    EXPECT_NE(text.find("[Page]\r\nPort=8800\r\n"), std::string::npos) << text;
    EXPECT_EQ(ReadSettings(place).page, (PageChoice{8800, true, false, ""}));
    EXPECT_EQ(ReadSettings(place).refused, std::vector<std::string>{});
}

// The page's address: an IPv4 or IPv6 address as text, taken whether or
// not this computer has it now; any other text said and kept as written;
// none chosen writes no key.
TEST(SettingsPage, ThePagesAddressRoundTripsAndRefusesWhatIsNoAddress)
{
    const TempFolder folder;
    const SettingsPlace place{folder.Path("r.ini")};
    const auto fail = [](const Exception& e) { ADD_FAILURE() << e.Message(); };
    const PageCase cases[] = {
        {"Address=192.168.1.20\r\n", {8765, false, false, "192.168.1.20"}, {}},
        {"Network=1\r\nAddress=fd00::20\r\n", {8765, true, false, "fd00::20"}, {}},
        {"Address=0000:0000:0000:0000:0000:0000:255.255.255.255\r\n",
         {8765, false, false, "0000:0000:0000:0000:0000:0000:255.255.255.255"},
         {}},
        {"Address=\r\n", {}, {}},
        {"Address=my laptop\r\n", {}, {"[Page] Address=my laptop: no IPv4 or IPv6 address; read as none"}},
        {"Address=http://10.0.0.2\r\n", {}, {"[Page] Address=http://10.0.0.2: no IPv4 or IPv6 address; read as none"}},
        {"Address=0000:0000:0000:0000:0000:0000:255.255.255.2550\r\n",
         {},
         {"[Page] Address=0000:0000:0000:0000:0000:0000:255.255...: no IPv4 or IPv6 address; read as none"}},
    };
    ExpectPageSectionsRead(folder, cases);
    folder.Write("r.ini", FreshFile);
    ProgramSettings settings = ReadSettings(place);
    settings.page = PageChoice{8800, true, false, ""};
    WriteSettings(place, settings, fail);
    const std::string text = folder.Read("r.ini");
    EXPECT_EQ(text.find("Address="), std::string::npos) << "none chosen, none written: " << text;
    // A chosen address after the other keys; chosen no more, emptied.
    settings.page = PageChoice{8800, true, false, "10.0.0.2"};
    WriteSettings(place, settings, fail);
    EXPECT_NE(folder.Read("r.ini").find("[Page]\r\nPort=8800\r\nNetwork=1\r\nServe=0\r\nAddress=10.0.0.2\r\n"),
              std::string::npos)
        << folder.Read("r.ini");
    EXPECT_EQ(ReadSettings(place).page, settings.page);
    settings.page->address.clear();
    WriteSettings(place, settings, fail);
    EXPECT_NE(folder.Read("r.ini").find("Serve=0\r\nAddress=\r\n"), std::string::npos) << folder.Read("r.ini");
    EXPECT_EQ(ReadSettings(place).page, settings.page);
}

// A start is kept as the file has it only while it names no mark, in the
// file before the write and among the marks written: the start's mark
// deleted, or a mark made under the id it names, and the zero mark's is
// written.
TEST(SettingsRefused, AStartIsKeptOnlyWhileItNamesNoMark)
{
    const TempFolder folder;
    const SettingsPlace place{folder.Path("r.ini")};
    const struct {
        const char* file;  // its marks and start
        std::vector<Mark> marks;  // written with the zero mark's start
        const char* start;
    } cases[] = {
        {"Mark2=7,ok\r\nStart=9\r\n", {{"Zero", 0, 0}, {"ok", 7, 2}}, "Start=9\r\n"},
        {"Mark2=7,ok\r\nStart=2\r\n", {{"Zero", 0, 0}}, "Start=0\r\n"},
        {"Mark2=7,ok\r\nStart=9\r\n", {{"Zero", 0, 0}, {"ok", 7, 2}, {"new", 8, 9}}, "Start=0\r\n"},
        {"Mark9=x\r\nStart=9\r\n", {{"Zero", 0, 0}}, "Start=9\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        folder.Write("r.ini", std::string("[Tape]\r\nPosition=0\r\n") + c.file);
        StoredTape tape = *ReadSettings(place).tape;
        tape.marks = c.marks;
        tape.startMark = TapeMarks::ZeroId;
        WriteTapeSettings(place, tape, [](const Exception& e) { ADD_FAILURE() << e.Message(); });
        EXPECT_NE(folder.Read("r.ini").find(c.start), std::string::npos) << folder.Read("r.ini");
    }
}

}  // namespace
}  // namespace reelwise

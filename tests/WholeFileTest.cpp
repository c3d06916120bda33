// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/Exception.h"
#include "files/WholeFile.h"
#include "testsupport/FaultyFileSystem.h"
#include "testsupport/TempFolder.h"

namespace reelwise {
namespace {

const std::string OldText = "[General]\r\nEvents=1\r\n\r\n[Mine]\r\nkeep=me\r\n\r\n";
const std::string NewText = "[General]\r\nEvents=2000000\r\n\r\n[Mine]\r\nkeep=me\r\n\r\n";

// Runs a write that must fail with a message that begins with `message`,
// and shows that the old file is still there, whole, with nothing left
// beside it.
void ExpectFailureKeepsOldFile(FaultyFileSystem& files, const std::string& message)
{
    const TempFolder folder;
    folder.Write("r.ini", OldText);
    try {
        WriteWholeFile(folder.Path("r.ini"), NewText, files);
        ADD_FAILURE() << "the write did not fail";
    } catch (const EStreamError& error) {
        EXPECT_EQ(error.Message().rfind(message, 0), 0u) << error.Message();
    }
    EXPECT_EQ(folder.Read("r.ini"), OldText);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"r.ini"});
}

TEST(WholeFileWrite, CannotCreateWhereNeitherWayWorks)
{
    const TempFolder folder;
    std::filesystem::create_directory(folder.Path("dir.ini"));
    folder.Write("old.ini", OldText);
    FaultyFileSystem readOnlyFolder;
    readOnlyFolder.refuseNewFiles = true;
    FaultyFileSystem readOnlyFile;
    readOnlyFile.readOnlyFiles = true;
    const std::pair<std::string, FileSystem*> cases[] = {
        {folder.Path("dir.ini"), &FileSystem::Native()},        // the path is a folder
        {folder.Path("no/such/r.ini"), &FileSystem::Native()},  // its folder is missing
        {folder.Path("new.ini"), &readOnlyFolder},              // read-only folder, no file yet
        {folder.Path("old.ini"), &readOnlyFile},                // a file made read-only, in a writable folder
    };
    for (const auto& [path, files] : cases) {
        try {
            WriteWholeFile(path, NewText, *files);
            ADD_FAILURE() << path << " was written";
        } catch (const EFCreateError& error) {
            EXPECT_EQ(error.Message(), "Cannot create file " + path);
        }
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path("dir.ini")));
    EXPECT_EQ(folder.Read("old.ini"), OldText);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"dir.ini", "old.ini"}));
}

TEST(WholeFileWrite, RewritesInPlaceWhereNoNewFileCanBeRenamedOverIt)
{
    FaultyFileSystem readOnlyFolder;
    readOnlyFolder.refuseNewFiles = true;
    FaultyFileSystem busyReplace;
    busyReplace.failReplace = true;
    for (FaultyFileSystem* files : {&readOnlyFolder, &busyReplace}) {
        const TempFolder folder;
        folder.Write("r.ini", OldText + OldText + OldText);  // longer than the new text
        WriteWholeFile(folder.Path("r.ini"), NewText, *files);
        EXPECT_EQ(folder.Read("r.ini"), NewText);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"r.ini"});
    }
}

// Windows refuses a replace for a moment while a virus scanner, an indexer
// or another window holds the file: the save tries again and lands whole by
// the replace; a file held all the while is reported, left as it was, and
// never rewritten in place beside its holder.
TEST(WholeFileWrite, AReplaceRefusedForAMomentIsTriedAgain)
{
    {
        const TempFolder folder;
        folder.Write("r.ini", OldText);
        FaultyFileSystem files;
        files.busyReplaces = 3;
        WriteWholeFile(folder.Path("r.ini"), NewText, files);
        EXPECT_EQ(folder.Read("r.ini"), NewText);
        EXPECT_EQ(files.replaces, 4);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"r.ini"});
    }
    FaultyFileSystem files;
    files.busyReplaces = 100;
    ExpectFailureKeepsOldFile(files, "Cannot create file ");
    EXPECT_EQ(files.replaces, 6);
    EXPECT_EQ(files.inPlaceOpens, 0);
}

// A replace done in two steps (Windows' ReplaceFileW) can fail halfway with
// the old file already gone: the new file, the only copy of the settings
// then, goes into its place, and where even that fails it stays beside it,
// never removed.
TEST(WholeFileWrite, AReplaceThatFailsHalfwayNeverLosesTheNewText)
{
    {
        const TempFolder folder;
        folder.Write("r.ini", OldText);
        FaultyFileSystem files;
        files.replaceFailsHalfway = true;
        WriteWholeFile(folder.Path("r.ini"), NewText, files);
        EXPECT_EQ(folder.Read("r.ini"), NewText);
        EXPECT_EQ(files.inPlaceOpens, 0);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"r.ini"});
    }
    {
        const TempFolder folder;
        folder.Write("r.ini", OldText);
        FaultyFileSystem files;
        files.replaceFailsHalfway = true;
        files.failMovesIntoPlace = true;
        EXPECT_THROW(WriteWholeFile(folder.Path("r.ini"), NewText, files), EFCreateError);
        EXPECT_EQ(files.inPlaceOpens, 0);
        const std::vector<std::string> names = folder.Names();
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names[0].rfind(".r.ini.", 0), 0u) << names[0];
        EXPECT_EQ(folder.Read(names[0]), NewText);
    }
}

// What a killed save (kill -9, a power cut) left beside the file goes with a
// later save once it is older than any save takes; a younger one may be a
// save that runs right now, and stays.
TEST(WholeFileWrite, ALaterSaveRemovesWhatKilledSavesLeft)
{
    const TempFolder folder;
    folder.Write("r.ini", OldText);
    const std::string leftovers[] = {".r.ini.tmp", ".r.ini.00c0ffee00c0ffee.tmp"};  // an earlier version's, and ours
    const std::string running = ".r.ini.0123456789abcdef.tmp";
    const std::string others[] = {".r.ini.keep", "r.ini.tmp", ".other.ini.0123456789abcdef.tmp"};
    const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(11);
    for (const std::string& name : leftovers) {
        folder.Write(name, "[General]\r\nEv");
        std::filesystem::last_write_time(folder.Path(name), longAgo);
    }
    folder.Write(running, "[General]\r\nEv");
    for (const std::string& name : others) {
        folder.Write(name, "mine");
        std::filesystem::last_write_time(folder.Path(name), longAgo);
    }
    WriteWholeFile(folder.Path("r.ini"), NewText);
    EXPECT_EQ(folder.Read("r.ini"), NewText);
    EXPECT_EQ(folder.Names(),
              (std::vector<std::string>{".other.ini.0123456789abcdef.tmp", running, ".r.ini.keep", "r.ini", "r.ini.tmp"}));
}

// Two windows closed together (a logout closes both) save at once, while a
// third reads the file over and over: each save lands whole or says it
// failed (Windows refuses to replace a file that a reader holds, which this
// reader nearly always does), and the reader only ever finds one of the
// texts whole.
TEST(WholeFileWrite, SavesAtOnceNeverTearTheFile)
{
    const TempFolder folder;
    const std::string path = folder.Path("r.ini");
    const std::string texts[] = {"[General]\r\nEvents=1\r\n" + std::string(8000, 'a') + "\r\n\r\n",
                                 "[General]\r\nEvents=2\r\n" + std::string(6000, 'b') + "\r\n\r\n"};
    folder.Write("r.ini", texts[0]);
    constexpr int Saves = 100;
    std::atomic<int> failures{0}, torn{0}, writersDone{0};
    const auto writer = [&](const std::string& text) {
        for (int i = 0; i < Saves; ++i) {
            try {
                WriteWholeFile(path, text);
            } catch (const EStreamError&) {
                ++failures;
            }
        }
        ++writersDone;
    };
    std::thread first(writer, texts[0]), second(writer, texts[1]);
    int reads = 0;
    while (writersDone < 2 || reads == 0) {
        try {
            const std::optional<std::string> now = ReadWholeFile(path);
            ++reads;
            if (!now || (*now != texts[0] && *now != texts[1]))
                ++torn;
        } catch (const EStreamError&) {
            // Held by a replace for a moment (Windows): no text read, none torn.
        }
        // A reader that starts now and then, as windows do, not one that
        // holds the file all the time.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    first.join();
    second.join();
    EXPECT_LE(failures, 2 * Saves);
    EXPECT_EQ(torn, 0);
    const std::string last = folder.Read("r.ini");
    EXPECT_TRUE(last == texts[0] || last == texts[1]);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"r.ini"});
}

// A device (or a pipe) in the file's place is written as it is: no file is
// made beside it and nothing is renamed over it. Shown on a regular file
// that the file system calls a device, so that a fault here cannot harm a
// real device of the machine.
class DeviceLikeFiles : public FaultyFileSystem {
public:
    std::string device;
    bool Stat(const std::string& path, FileInfo& info) override
    {
        const bool found = FaultyFileSystem::Stat(path, info);
        if (found && path == device)
            info.kind = FileInfo::Kind::Other;
        return found;
    }
    FileHandle Open(const std::string& path, OpenMode mode, uint32_t permissions) override
    {
        opened.push_back(mode);
        return FaultyFileSystem::Open(path, mode, permissions);
    }
    bool Replace(const std::string& from, const std::string& to) override
    {
        ADD_FAILURE() << "renamed " << from << " over " << to;
        return false;
    }
    std::vector<OpenMode> opened;
};

TEST(WholeFileWrite, WritesToADeviceAsItIs)
{
    const TempFolder folder;
    folder.Write("device", "");
    DeviceLikeFiles files;
    files.device = files.LinkTarget(folder.Path("device"));
    WriteWholeFile(folder.Path("device"), NewText, files);
    EXPECT_EQ(files.opened, std::vector<OpenMode>{OpenMode::WriteExisting});
    EXPECT_EQ(folder.Read("device"), NewText);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"device"});
}

TEST(WholeFileWrite, AFailedWriteLeavesTheOldFileWhole)
{
    constexpr size_t Half = 20;
    struct Case {
        const char* what;
        bool readOnlyFolder;
        size_t diskSpace;
        size_t bytesPerWrite;
        int failingWrite;
        bool failSync;
    };
    const Case cases[] = {
        {"disk full at the start", false, 0, SIZE_MAX, 0, false},
        {"disk full halfway", false, Half, SIZE_MAX, 0, false},
        {"I/O error halfway", false, SIZE_MAX, Half / 2, 3, false},
        {"flush fails", false, SIZE_MAX, SIZE_MAX, 0, true},
        {"in place: no room for the longer text", true, 0, SIZE_MAX, 0, false},
        {"in place: I/O error halfway", true, SIZE_MAX, Half / 2, 3, false},
        {"in place: flush fails", true, SIZE_MAX, SIZE_MAX, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FaultyFileSystem files;
        files.refuseNewFiles = c.readOnlyFolder;
        files.diskSpace = c.diskSpace;
        files.bytesPerWrite = c.bytesPerWrite;
        files.failingWrite = c.failingWrite;
        files.failSync = c.failSync;
        ExpectFailureKeepsOldFile(files, "Stream write error");
    }
}

TEST(WholeFileRead, MissingFileIsNoTextAndNoError)
{
    const TempFolder folder;
    EXPECT_EQ(ReadWholeFile(folder.Path("none.ini")), std::nullopt);
    EXPECT_EQ(ReadWholeFile(folder.Path("none/deeper.ini")), std::nullopt);
    folder.Write("r.ini", OldText);
    EXPECT_EQ(ReadWholeFile(folder.Path("r.ini")), OldText);
}

// A file beyond the size limit is refused before any of it is read.
TEST(WholeFileRead, ATooLargeFileIsRefusedUnread)
{
    class CountedReads : public FaultyFileSystem {
    public:
        int64_t ReadAt(FileHandle file, void* data, size_t size, uint64_t offset) override
        {
            ++reads;
            return FaultyFileSystem::ReadAt(file, data, size, offset);
        }
        int reads = 0;
    };
    const TempFolder folder;
    folder.Write("huge.ini", "[General]\r\n");
    std::filesystem::resize_file(folder.Path("huge.ini"), uintmax_t{129} << 20);  // sparse where it can be
    CountedReads files;
    EXPECT_THROW(ReadWholeFile(folder.Path("huge.ini"), files), EReadError);
    EXPECT_EQ(files.reads, 0);
}

}  // namespace
}  // namespace reelwise

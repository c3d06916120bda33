#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/Exception.h"
#include "files/WholeFile.h"
#include "testsupport/FaultyFileSystem.h"
#include "testsupport/TempFolder.h"

namespace reelwise {
namespace {

const std::string OldText = "[General]\r\nEvents=1\r\n\r\n[Mine]\r\nkeep=me\r\n\r\n";
const std::string NewText = "[General]\r\nEvents=2000000\r\n\r\n[Mine]\r\nkeep=me\r\n\r\n";

// Runs a write that must fail with `message`, and shows that the old file
// is still there, whole, with nothing left beside it.
void ExpectFailureKeepsOldFile(FaultyFileSystem& files, const std::string& message)
{
    const TempFolder folder;
    folder.Write("r.ini", OldText);
    try {
        WriteWholeFile(folder.Path("r.ini"), NewText, files);
        ADD_FAILURE() << "the write did not fail";
    } catch (const EStreamError& error) {
        EXPECT_EQ(error.Message(), message);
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

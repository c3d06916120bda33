#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "runtime/Exception.h"
#include "runtime/WholeFile.h"
#include "tests/FaultyFileSystem.h"
#include "tests/TempFolder.h"

namespace reelwise {
namespace {

const std::string OldText = "[General]\r\nEvents=1\r\n\r\n[Mine]\r\nkeep=me\r\n\r\n";
const std::string NewText = "[General]\r\nEvents=2000000\r\n\r\n[Mine]\r\nkeep=me\r\n\r\n";

mode_t PermissionsOf(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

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

TEST(WholeFileWrite, ReplacesTheFileKeepingItsPermissions)
{
    const TempFolder folder;
    folder.Write("r.ini", OldText);
    ::chmod(folder.Path("r.ini").c_str(), 0640);
    WriteWholeFile(folder.Path("r.ini"), NewText);
    EXPECT_EQ(folder.Read("r.ini"), NewText);
    EXPECT_EQ(PermissionsOf(folder.Path("r.ini")), 0640u);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"r.ini"});
}

TEST(WholeFileWrite, CreatesAMissingFileWithTheUsersDefaultPermissions)
{
    const TempFolder folder;
    const mode_t mask = ::umask(022);
    WriteWholeFile(folder.Path("new.ini"), NewText);
    ::umask(mask);
    EXPECT_EQ(folder.Read("new.ini"), NewText);
    EXPECT_EQ(PermissionsOf(folder.Path("new.ini")), 0644u);
}

TEST(WholeFileWrite, FollowsALinkAndKeepsIt)
{
    const TempFolder folder;
    folder.Write("real.ini", OldText);
    std::filesystem::create_symlink(folder.Path("real.ini"), folder.Path("link.ini"));
    WriteWholeFile(folder.Path("link.ini"), NewText);
    EXPECT_TRUE(std::filesystem::is_symlink(folder.Path("link.ini")));
    EXPECT_EQ(folder.Read("real.ini"), NewText);
}

TEST(WholeFileWrite, WritesToADeviceAsItIs)
{
    WriteWholeFile("/dev/null", NewText);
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
    FaultyFileSystem busyRename;
    busyRename.failRename = true;
    for (FaultyFileSystem* files : {&readOnlyFolder, &busyRename}) {
        const TempFolder folder;
        folder.Write("r.ini", OldText + OldText + OldText);  // longer than the new text
        ::chmod(folder.Path("r.ini").c_str(), 0600);
        WriteWholeFile(folder.Path("r.ini"), NewText, *files);
        EXPECT_EQ(folder.Read("r.ini"), NewText);
        EXPECT_EQ(PermissionsOf(folder.Path("r.ini")), 0600u);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"r.ini"});
    }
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

TEST(WholeFileWrite, AFileSizeLimitIsAShortWrite)
{
    // The system's own short write: the process may write no further than
    // 10 bytes into any file, as on a quota that has run out.
    const TempFolder folder;
    folder.Write("r.ini", "x");
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = saved;
    limit.rlim_cur = 10;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::string message;
    try {
        WriteWholeFile(folder.Path("r.ini"), NewText);
    } catch (const EWriteError& error) {
        message = error.Message();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);
    EXPECT_EQ(message, "Stream write error");
    EXPECT_EQ(folder.Read("r.ini"), "x");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"r.ini"});
}

TEST(WholeFileRead, MissingFileIsNoTextAndNoError)
{
    const TempFolder folder;
    EXPECT_EQ(ReadWholeFile(folder.Path("none.ini")), std::nullopt);
    EXPECT_EQ(ReadWholeFile(folder.Path("none/deeper.ini")), std::nullopt);
    folder.Write("r.ini", OldText);
    EXPECT_EQ(ReadWholeFile(folder.Path("r.ini")), OldText);
}

// What no settings file should be, but a user's link or a mistake can put in
// its place: each must end in an error at once, neither hanging nor filling
// the memory.
TEST(WholeFileRead, FilesWithoutEndOrReaderFailAtOnce)
{
    const TempFolder folder;
    std::filesystem::create_symlink("/dev/zero", folder.Path("zero.ini"));
    ASSERT_EQ(::mkfifo(folder.Path("pipe.ini").c_str(), 0600), 0);
    folder.Write("huge.ini", "");
    std::filesystem::resize_file(folder.Path("huge.ini"), uintmax_t{300} << 20);  // sparse: quick to make

    ::alarm(60);  // a regression hangs; this ends it as a failed test
    for (const char* name : {"zero.ini", "pipe.ini", "huge.ini"})
        EXPECT_THROW(ReadWholeFile(folder.Path(name)), EReadError) << name;
    // Nobody reads the pipe: the write cannot start.
    EXPECT_THROW(WriteWholeFile(folder.Path("pipe.ini"), NewText), EFCreateError);
    ::alarm(0);
}

}  // namespace
}  // namespace reelwise

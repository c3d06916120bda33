// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The promises of the file layer that only a POSIX system can show: the
// permission bits, links, the process's file size limit, devices and pipes.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "runtime/Exception.h"
#include "files/Environment.h"
#include "files/WholeFile.h"
#include "testsupport/FaultyFileSystem.h"
#include "testsupport/TempFolder.h"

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

TEST(WholeFileWrite, RewritingInPlaceKeepsThePermissions)
{
    FaultyFileSystem readOnlyFolder;
    readOnlyFolder.refuseNewFiles = true;
    const TempFolder folder;
    folder.Write("r.ini", OldText);
    ::chmod(folder.Path("r.ini").c_str(), 0600);
    WriteWholeFile(folder.Path("r.ini"), NewText, readOnlyFolder);
    EXPECT_EQ(folder.Read("r.ini"), NewText);
    EXPECT_EQ(PermissionsOf(folder.Path("r.ini")), 0600u);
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

TEST(WholeFileWrite, WritesThroughALinkWhoseFileIsNotThereYet)
{
    const TempFolder folder;
    std::filesystem::create_directory(folder.Path("kept"));
    std::filesystem::create_symlink("kept/real.ini", folder.Path("link.ini"));  // relative, as users make them
    WriteWholeFile(folder.Path("link.ini"), NewText);
    EXPECT_TRUE(std::filesystem::is_symlink(folder.Path("link.ini")));
    EXPECT_EQ(folder.Read("kept/real.ini"), NewText);

    // Into a folder where no file can be made: reported like any other.
    std::filesystem::create_symlink(folder.Path("kept/other.ini"), folder.Path("other.ini"));
    FaultyFileSystem readOnlyFolder;
    readOnlyFolder.refuseNewFiles = true;
    try {
        WriteWholeFile(folder.Path("other.ini"), NewText, readOnlyFolder);
        ADD_FAILURE() << "written";
    } catch (const EFCreateError& error) {
        EXPECT_EQ(error.Message(), "Cannot create file " + folder.Path("other.ini"));
    }
    EXPECT_TRUE(std::filesystem::is_symlink(folder.Path("other.ini")));
    EXPECT_EQ(folder.Names("kept"), std::vector<std::string>{"real.ini"});
}

// Sets or unsets an environment variable for a test's span, and puts back
// exactly what was there: a value, an empty value, or nothing at all.
class EnvironmentVariable {
public:
    explicit EnvironmentVariable(const char* name) : name_(name)
    {
        if (const char* value = std::getenv(name))
            saved_ = value;
    }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;
    ~EnvironmentVariable() { Set(saved_ ? saved_->c_str() : nullptr); }

    void Set(const char* value) const  // nullptr: unset
    {
        if (value != nullptr)
            ::setenv(name_, value, 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(Environment, TheUsersConfigurationFolderFollowsTheXdgRule)
{
    const EnvironmentVariable config("XDG_CONFIG_HOME"), home("HOME");
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    const std::string databaseHome = std::string(user->pw_dir) + "/.config";
    const struct {
        const char* config;  // nullptr: not set
        const char* home;
        std::string folder;
    } cases[] = {
        {"/x/config", "/home/u", "/x/config"},
        {nullptr, "/home/u", "/home/u/.config"},
        {"", "/home/u", "/home/u/.config"},
        {"relative/config", "/home/u", "/home/u/.config"},  // only an absolute path counts
        {nullptr, "", databaseHome},       // a start with an empty HOME: the user database's home
        {nullptr, nullptr, databaseHome},  // and without one
    };
    for (const auto& c : cases) {
        config.Set(c.config);
        home.Set(c.home);
        EXPECT_EQ(UserConfigFolder(), c.folder)
            << (c.config ? c.config : "unset") << ", HOME " << (c.home ? c.home : "unset");
    }
}

// The configuration folders that the first save makes are the user's alone,
// as the XDG rule asks; a folder that is there already stays as it is.
TEST(FileSystem, FoldersMadeForTheSettingsArePrivate)
{
    const TempFolder folder;
    std::filesystem::create_directory(folder.Path("home"));
    std::filesystem::permissions(folder.Path("home"), std::filesystem::perms(0755));
    ASSERT_TRUE(FileSystem::Native().MakeFolders(folder.Path("home/.config/reelwise/")));
    const auto mode = [&](const char* name) {
        return std::filesystem::status(folder.Path(name)).permissions() & std::filesystem::perms::all;
    };
    EXPECT_EQ(mode("home"), std::filesystem::perms(0755));
    EXPECT_EQ(mode("home/.config"), std::filesystem::perms(0700));
    EXPECT_EQ(mode("home/.config/reelwise"), std::filesystem::perms(0700));
    EXPECT_TRUE(FileSystem::Native().MakeFolders(folder.Path("home/.config/reelwise")));  // there already
    folder.Write("home/file", "x");
    EXPECT_FALSE(FileSystem::Native().MakeFolders(folder.Path("home/file/reelwise")));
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

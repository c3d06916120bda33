// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// Saving the settings under real faults of the machine, with no file system
// stand-in: a folder the user may not write, a full disk, a file that
// another program replaced while the window was open, a save killed at any
// point, a file shared by a group. Each must end in its message, with the
// file on disk as it was.

#include <gtest/gtest.h>

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "settings/Settings.h"
#include "counter/Counter.h"
#include "files/WholeFile.h"
#include "runtime/Exception.h"
#include "testsupport/TempFolder.h"

namespace reelwise {
namespace {

const std::string OldText = "[Machine]\r\nName=B77\r\n\r\n[General]\r\nEvents=12\r\nDiameter=37900\r\n\r\n";

// What a save ended in: "written", "reported: <message>" for a write that
// failed (the window shows it and closes), "thrown: <message>" for a file
// that could not be read (the window shows it and stays open).
std::string SaveOutcome(const std::string& path)
{
    Counter counter;
    counter.FEvents = 99;
    std::string outcome = "written";
    try {
        SaveSettings(path, counter, 2, [&](const Exception& e) { outcome = "reported: " + e.Message(); });
    } catch (const Exception& e) {
        outcome = "thrown: " + e.Message();
    }
    return outcome;
}

// Runs `work` in a child process and returns what it returned, or how the
// child ended when it returned nothing: whatever the child changes of its
// process (its user, its mounts) ends with it.
std::string InChild(const std::function<std::string()>& work)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const std::string outcome = work();
        const ssize_t written = ::write(channel[1], outcome.data(), outcome.size());
        ::_exit(written == static_cast<ssize_t>(outcome.size()) ? 0 : 1);
    }
    ::close(channel[1]);
    std::string outcome;
    char buffer[512];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        outcome.append(buffer, static_cast<size_t>(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (outcome.empty() && WIFSIGNALED(status))
        return "killed by signal " + std::to_string(WTERMSIG(status));
    return outcome;
}

constexpr uid_t Nobody = 65534;

// Becomes "nobody", a member of `groups` alone.
bool BecomeNobody(const std::vector<gid_t>& groups = {})
{
    return ::setgroups(groups.size(), groups.data()) == 0 && ::setgid(Nobody) == 0 && ::setuid(Nobody) == 0;
}

// The save as a user without special rights: root may write anywhere, so as
// root it runs in a child process that has become "nobody".
std::string SaveOutcomeAsUser(const std::string& path)
{
    if (::geteuid() != 0)
        return SaveOutcome(path);
    return InChild([&] { return BecomeNobody() ? SaveOutcome(path) : "cannot become nobody"; });
}

// A folder that "nobody" may enter and read but not write, holding `file`
// (none when empty) as r.ini with the given permissions.
std::string LockedFolderWith(const TempFolder& folder, const std::string& file, std::filesystem::perms filePerms)
{
    using std::filesystem::perms;
    std::filesystem::permissions(folder.Path(""), perms::owner_all | perms::others_read | perms::others_exec);
    std::filesystem::create_directory(folder.Path("locked"));
    if (!file.empty()) {
        folder.Write("locked/r.ini", file);
        std::filesystem::permissions(folder.Path("locked/r.ini"), filePerms);
    }
    std::filesystem::permissions(folder.Path("locked"), perms::owner_read | perms::owner_exec | perms::others_read |
                                                            perms::others_exec);
    return folder.Path("locked/r.ini");
}

TEST(SettingsSaveFault, AFolderWithoutWritePermission)
{
    using std::filesystem::perms;
    {
        const TempFolder folder;
        const std::string path = LockedFolderWith(folder, "", perms::none);
        EXPECT_EQ(SaveOutcomeAsUser(path), "reported: Cannot create file " + path);
        EXPECT_EQ(folder.Names("locked"), std::vector<std::string>{});
    }
    {
        const TempFolder folder;
        const std::string path = LockedFolderWith(folder, OldText, perms::owner_read | perms::others_read);
        EXPECT_EQ(SaveOutcomeAsUser(path), "reported: Cannot create file " + path);
        EXPECT_EQ(folder.Read("locked/r.ini"), OldText);
        EXPECT_EQ(folder.Names("locked"), std::vector<std::string>{"r.ini"});
    }
}

// Fills a file system until it refuses a byte more.
void Fill(const std::string& where)
{
    std::FILE* filler = std::fopen((where + "/filler").c_str(), "wb");
    if (filler == nullptr)
        return;
    const std::string block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
    }
    std::fclose(filler);
}

// A small file system of its own, filled to the last block. It is mounted in
// a child with a mount table of its own, so that it goes with the child,
// also when the test is killed: the machine's own table never sees it.
TEST(SettingsSaveFault, AFullDisk)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system to fill needs root; run the tests as root to cover a full disk";
    const TempFolder folder;
    const std::string disk = folder.Path("disk");
    std::filesystem::create_directory(disk);
    const std::string outcome = InChild([&]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("skip: no mount table of its own: ") + std::strerror(errno);
        if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
            return std::string("skip: this machine allows no tmpfs mount here: ") + std::strerror(errno);
        folder.Write("disk/r.ini", OldText);
        Fill(disk);
        std::string result = SaveOutcome(disk + "/r.ini");
        result += folder.Read("disk/r.ini") == OldText ? "; the old text" : "; a changed file";
        for (const std::string& name : folder.Names("disk"))
            result += " " + name;
        return result;
    });
    if (outcome.rfind("skip: ", 0) == 0)
        GTEST_SKIP() << outcome;
    EXPECT_EQ(outcome, "reported: Stream write error; the old text filler r.ini");
    EXPECT_EQ(folder.Names("disk"), std::vector<std::string>{});  // the mount went with the child
}

// A file that a group shares (root:audio 0660, say), saved by one of its
// members: only root may keep the owner, but the group and the mode stay,
// so that the other members keep the file.
TEST(SettingsSaveFault, AMemberOfTheFilesGroupKeepsTheGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "saving as a member of another group needs root to make one";
    constexpr gid_t Shared = 29;  // audio on Debian; any group that nobody is not in
    const TempFolder folder;
    std::filesystem::permissions(folder.Path(""), std::filesystem::perms(0777));
    folder.Write("r.ini", OldText);
    const std::string path = folder.Path("r.ini");
    ASSERT_EQ(::chown(path.c_str(), 0, Shared), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0660), 0);
    EXPECT_EQ(InChild([&] { return BecomeNobody({Shared}) ? SaveOutcome(path) : "cannot become nobody"; }),
              "written");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, Nobody);
    EXPECT_EQ(info.st_gid, Shared);
    EXPECT_EQ(info.st_mode & 07777, 0660u);
}

// The real file system, whose call number `killAt` kills the process as
// kill -9 or a power cut ends a save: at any point of it.
class DyingFileSystem : public FileSystem {
public:
    explicit DyingFileSystem(int killAt) : killAt_(killAt) {}

    FileHandle Open(const std::string& path, OpenMode mode, uint32_t permissions) override
    {
        return Step(), FileSystem::Open(path, mode, permissions);
    }
    bool Close(FileHandle file) override { return Step(), FileSystem::Close(file); }
    int64_t WriteAt(FileHandle file, const void* data, size_t size, uint64_t offset) override
    {
        return Step(), FileSystem::WriteAt(file, data, size, offset);
    }
    bool Sync(FileHandle file) override { return Step(), FileSystem::Sync(file); }
    void KeepAttributes(FileHandle file, const FileInfo& old) override
    {
        Step();
        FileSystem::KeepAttributes(file, old);
    }
    bool Replace(const std::string& from, const std::string& to) override
    {
        return Step(), FileSystem::Replace(from, to);
    }
    bool Remove(const std::string& path) override { return Step(), FileSystem::Remove(path); }

private:
    void Step()
    {
        if (++calls_ == killAt_)
            ::raise(SIGKILL);
    }

    int killAt_;
    int calls_ = 0;
};

TEST(SettingsSaveFault, ASaveKilledAnywhereLeavesACompleteTextAndItsOwnLeftoverAtMost)
{
    const TempFolder folder;
    const std::string path = folder.Path("r.ini");
    const std::string texts[] = {OldText, "[General]\r\nEvents=2000000\r\nDiameter=50000\r\n\r\n"};
    folder.Write("r.ini", texts[0]);
    constexpr int Saves = 10;        // each makes about ten calls
    constexpr int KillPoints = 60;   // so these fall all over the first six
    size_t leftovers = 0;
    for (int killAt = 1; killAt <= KillPoints; ++killAt) {
        SCOPED_TRACE(killAt);
        EXPECT_EQ(InChild([&] {
                      DyingFileSystem files(killAt);
                      for (int save = 0; save < Saves; ++save)
                          WriteWholeFile(path, texts[(save + 1) % 2], files);
                      return std::string("not killed");
                  }),
                  "killed by signal 9");
        const std::string now = folder.Read("r.ini");
        EXPECT_TRUE(now == texts[0] || now == texts[1]) << now;
        // The killed save's own new file, and no other.
        const std::vector<std::string> names = folder.Names();
        EXPECT_LE(names.size(), leftovers + 2) << ::testing::PrintToString(names);
        for (const std::string& name : names)
            EXPECT_TRUE(name == "r.ini" || (name.rfind(".r.ini.", 0) == 0 && name.size() == 27)) << name;
        leftovers = names.size() - 1;
    }
    // Once they are older than any save takes, the next save removes them.
    for (const std::string& name : folder.Names())
        std::filesystem::last_write_time(folder.Path(name), std::filesystem::file_time_type::clock::now() -
                                                                std::chrono::minutes(11));
    WriteWholeFile(path, texts[1]);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"r.ini"});
    EXPECT_EQ(folder.Read("r.ini"), texts[1]);
}

// Another program (an editor that writes a new file and renames it) replaced
// the file after the window read it: the close merges into the new file.
TEST(SettingsSaveFault, AFileReplacedWhileTheWindowIsOpen)
{
    const TempFolder folder;
    folder.Write("r.ini", OldText);
    Counter loaded;
    LoadSettings(folder.Path("r.ini"), loaded);
    ASSERT_EQ(loaded.FEvents, 12);

    folder.Write("new.ini", "[General]\r\nEvents=5\r\nNote=edited\r\n[Tape]\r\nReel=26 cm\r\n");
    std::filesystem::rename(folder.Path("new.ini"), folder.Path("r.ini"));
    EXPECT_EQ(SaveOutcome(folder.Path("r.ini")), "written");
    EXPECT_EQ(folder.Read("r.ini"), "[General]\r\nEvents=99\r\nNote=edited\r\nDiameter=37900\r\nSpeed=19050\r\n"
                                    "Step=16\r\nMode=2\r\n\r\n[Tape]\r\nReel=26 cm\r\n\r\n");
}

}  // namespace
}  // namespace reelwise

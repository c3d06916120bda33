// Saving the settings under real faults of the machine, with no file system
// stand-in: a folder the user may not write, a folder in the file's place, a
// full disk, a file that another program replaced while the window was
// open. Each must end in its message, with the file on disk as it was.

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "settings/Settings.h"
#include "counter/Counter.h"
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

// The save as a user without special rights: root may write anywhere, so as
// root it runs in a child process that has become "nobody".
std::string SaveOutcomeAsUser(const std::string& path)
{
    if (::geteuid() != 0)
        return SaveOutcome(path);
    int channel[2];
    if (::pipe(channel) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t Nobody = 65534;
        ::close(channel[0]);
        std::string outcome = "cannot become nobody";
        if (::setgroups(0, nullptr) == 0 && ::setgid(Nobody) == 0 && ::setuid(Nobody) == 0)
            outcome = SaveOutcome(path);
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
    return outcome;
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

// A small file system of its own, filled to the last block.
class FullFileSystem {
public:
    explicit FullFileSystem(const std::string& where) : where_(where)
    {
        mounted_ = ::mount("tmpfs", where.c_str(), "tmpfs", 0, "size=64k") == 0;
        if (!mounted_)
            why_ = std::strerror(errno);
    }
    FullFileSystem(const FullFileSystem&) = delete;
    FullFileSystem& operator=(const FullFileSystem&) = delete;
    ~FullFileSystem()
    {
        if (mounted_)
            ::umount2(where_.c_str(), MNT_DETACH);
    }

    bool Mounted() const { return mounted_; }
    const std::string& Why() const { return why_; }

    // Writes filler until the disk refuses a byte more.
    void Fill() const
    {
        std::FILE* filler = std::fopen((where_ + "/filler").c_str(), "wb");
        ASSERT_NE(filler, nullptr);
        const std::string block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
        }
        std::fclose(filler);
    }

private:
    std::string where_;
    bool mounted_ = false;
    std::string why_;
};

TEST(SettingsSaveFault, AFullDisk)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system to fill needs root; run the tests as root to cover a full disk";
    const TempFolder folder;
    std::filesystem::create_directory(folder.Path("disk"));
    const FullFileSystem disk(folder.Path("disk"));
    if (!disk.Mounted())
        GTEST_SKIP() << "this machine allows no tmpfs mount here (" << disk.Why() << ")";
    folder.Write("disk/r.ini", OldText);
    disk.Fill();

    EXPECT_EQ(SaveOutcome(folder.Path("disk/r.ini")), "reported: Stream write error");
    EXPECT_EQ(folder.Read("disk/r.ini"), OldText);
    EXPECT_EQ(folder.Names("disk"), (std::vector<std::string>{"filler", "r.ini"}));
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

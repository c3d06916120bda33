#include "runtime/WholeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "runtime/Exception.h"

namespace reelwise {
namespace {

constexpr size_t ReadChunk = 64 * 1024;
// The largest file read: far beyond any settings file, small enough that
// reading one never runs the machine out of memory.
constexpr size_t MaxFileSize = size_t{128} * 1024 * 1024;
constexpr int TempNameAttempts = 100;
constexpr mode_t NewFileMode = 0666;  // narrowed by the user's umask
constexpr mode_t PermissionBits = 07777;

// Closes a descriptor on every path out of a function.
class Descriptor {
public:
    Descriptor(FileSystem& files, int fd) : files_(files), fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd_ >= 0)
            files_.Close(fd_);
    }

    int Get() const { return fd_; }
    // Closes now, reporting the result: a failing close may be the first
    // news of a write that did not reach the disk.
    bool Close()
    {
        const int fd = fd_;
        fd_ = -1;
        return files_.Close(fd) == 0;
    }

private:
    FileSystem& files_;
    int fd_;
};

// Reads to the end of a file, taking `expectedSize` bytes first (a regular
// file's size) and more as long as the file gives them. False when reading
// fails, or when the file goes on beyond MaxFileSize: a device such as
// /dev/zero never ends, and no settings file comes anywhere near that size.
bool ReadAll(FileSystem& files, int fd, std::string& text, size_t expectedSize = 0)
{
    // One byte more than expected, so that a file of that size ends at once.
    text.resize(std::min(expectedSize, MaxFileSize) + 1);
    size_t have = 0;
    for (;;) {
        if (have == text.size()) {
            if (have > MaxFileSize)
                return false;
            text.resize(std::min(std::max(have * 2, ReadChunk), MaxFileSize + 1));
        }
        const ssize_t got = files.ReadAt(fd, text.data() + have, text.size() - have, static_cast<off_t>(have));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            text.resize(have);
            return got == 0;
        }
        have += static_cast<size_t>(got);
    }
}

bool WriteAll(FileSystem& files, int fd, std::string_view text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = files.WriteAt(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

// The file a path names, through any symbolic links, so that a link the
// user made to keep the settings elsewhere survives the rename.
std::string LinkTarget(const std::string& path)
{
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr)
        return resolved;
    return path;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string TempPathBeside(const std::string& target, int attempt)
{
    const std::string name = target.substr(target.rfind('/') + 1);  // npos + 1 == 0
    return FolderOf(target) + "/." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) +
           ".tmp";
}

// Flushes the folder's entry of the renamed file, so that a power cut
// leaves the new file or the old one. Best effort: the file itself is safe.
void SyncFolder(FileSystem& files, const std::string& target)
{
    const int fd = files.Open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0)
        return;
    files.Sync(fd);
    files.Close(fd);
}

// A file the user may not write stays as it is, although the rename could
// replace it: making it read-only is how a user freezes the settings.
bool Writable(FileSystem& files, const std::string& target)
{
    const int fd = files.Open(target.c_str(), O_WRONLY | O_CLOEXEC, 0);
    if (fd < 0)
        return false;
    files.Close(fd);
    return true;
}

// Writes the text to a new file beside the target and renames it over the
// target. False when no such file can be made or renamed; the target is
// untouched then.
bool ReplaceByRename(FileSystem& files, const std::string& target, std::string_view text,
                     const struct stat* old)
{
    std::string temp;
    int fd = -1;
    const mode_t mode = old != nullptr ? (old->st_mode & 0777) : NewFileMode;
    for (int attempt = 0; attempt < TempNameAttempts && fd < 0; ++attempt) {
        temp = TempPathBeside(target, attempt);
        fd = files.Open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    Descriptor file(files, fd);
    if (old != nullptr) {
        // Owner first: changing it clears the set-id bits that the mode restores.
        // Both are best effort; only root may give a file away.
        files.ChangeOwner(fd, old->st_uid, old->st_gid);
        files.ChangeMode(fd, old->st_mode & PermissionBits);
    }
    if (!WriteAll(files, fd, text) || files.Sync(fd) != 0 || !file.Close()) {
        files.Remove(temp.c_str());
        throw EWriteError();
    }
    if (files.Rename(temp.c_str(), target.c_str()) != 0) {
        files.Remove(temp.c_str());
        return false;
    }
    SyncFolder(files, target);
    return true;
}

void RestoreContent(FileSystem& files, int fd, const std::string& content)
{
    // Best effort: the old bytes go back over blocks the file already owns.
    if (WriteAll(files, fd, content))
        files.Truncate(fd, static_cast<off_t>(content.size()));
    files.Sync(fd);
}

bool ReservationFailed(int result)
{
    return result != 0 && errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL;
}

void RewriteInPlace(FileSystem& files, const std::string& path, const std::string& target, std::string_view text,
                    bool existed)
{
    Descriptor file(files, files.Open(target.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, NewFileMode));
    if (file.Get() < 0)
        throw EFCreateError(path);

    const auto fail = [&] {
        if (!existed) {
            file.Close();
            files.Remove(target.c_str());
        }
        throw EWriteError();
    };
    std::string old;
    if (!ReadAll(files, file.Get(), old) ||
        ReservationFailed(files.Reserve(file.Get(), static_cast<off_t>(text.size()))))
        fail();
    if (!WriteAll(files, file.Get(), text) || files.Truncate(file.Get(), static_cast<off_t>(text.size())) != 0 ||
        files.Sync(file.Get()) != 0) {
        RestoreContent(files, file.Get(), old);
        fail();
    }
    if (!file.Close())
        throw EWriteError();
}

// A device such as /dev/null, which some users link the settings to so that
// nothing is kept: written as it is, with nothing to keep or put back.
void WriteDevice(FileSystem& files, const std::string& path, const std::string& target, std::string_view text)
{
    // Not blocking: a named pipe that nobody reads fails at once.
    Descriptor file(files, files.Open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC, 0));
    if (file.Get() < 0)
        throw EFCreateError(path);
    if (!WriteAll(files, file.Get(), text) || !file.Close())
        throw EWriteError();
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path, FileSystem& files)
{
    // Not blocking: a named pipe in the file's place must not stop the
    // program until some other program writes to it.
    Descriptor file(files, files.Open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0));
    if (file.Get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        throw EFOpenError(path);
    }
    struct stat info {};
    if (files.StatOpen(file.Get(), &info) != 0 || S_ISDIR(info.st_mode))
        throw EFOpenError(path);
    std::string text;
    if (!ReadAll(files, file.Get(), text, S_ISREG(info.st_mode) ? static_cast<size_t>(info.st_size) : 0))
        throw EReadError();
    return text;
}

void WriteWholeFile(const std::string& path, std::string_view text, FileSystem& files)
{
    const std::string target = LinkTarget(path);
    struct stat old {};
    const bool exists = files.Stat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        throw EFCreateError(path);
    if (exists && !S_ISREG(old.st_mode)) {
        WriteDevice(files, path, target, text);
        return;
    }
    if (exists && !Writable(files, target))
        throw EFCreateError(path);
    if (!ReplaceByRename(files, target, text, exists ? &old : nullptr))
        RewriteInPlace(files, path, target, text, exists);
}

}  // namespace reelwise

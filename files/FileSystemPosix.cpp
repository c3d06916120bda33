// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The file system of Linux, macOS and the BSDs.
#include "files/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace reelwise {
namespace {

constexpr int MaxLinksFollowed = 40;  // as the kernel's own limit
constexpr mode_t PrivateFolderMode = 0700;  // the XDG rule for configuration folders

int FlagsOf(OpenMode mode)
{
    // Not blocking: a named pipe in the file's place must not stop the
    // program until some other program serves it.
    switch (mode) {
    case OpenMode::Read:
        return O_RDONLY | O_NONBLOCK;
    case OpenMode::ReadInOrder:
        return O_RDONLY;
    case OpenMode::WriteExisting:
        return O_WRONLY | O_NONBLOCK;
    case OpenMode::CreateNew:
        return O_WRONLY | O_CREAT | O_EXCL;
    case OpenMode::ReadWriteCreate:
        return O_RDWR | O_CREAT;
    }
    return O_RDONLY;
}

int DescriptorOf(FileHandle file)
{
    return static_cast<int>(file);
}

void Describe(const struct stat& status, FileInfo& info)
{
    info.kind = S_ISREG(status.st_mode)   ? FileInfo::Kind::Regular
                : S_ISDIR(status.st_mode) ? FileInfo::Kind::Folder
                                          : FileInfo::Kind::Other;
    info.size = status.st_size > 0 ? static_cast<uint64_t>(status.st_size) : 0;
    info.permissions = static_cast<uint32_t>(status.st_mode & 07777);
    info.owner = static_cast<uint32_t>(status.st_uid);
    info.group = static_cast<uint32_t>(status.st_gid);
    info.modifiedSeconds = static_cast<int64_t>(status.st_mtime);
}

std::string FolderOf(const std::string& path)
{
    const size_t start = FileNameStart(path);
    return start == 0 ? std::string(".") : path.substr(0, start == 1 ? 1 : start - 1);
}

// Flushes the folder's entry of a renamed file, so that a power cut leaves
// the new file or the old one. Best effort: the file itself is safe.
void SyncFolder(const std::string& path)
{
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool FileSystem::FolderWritable(const std::string& folder)
{
    // The kernel's own judgement for this user, a read-only mount included.
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool FileSystem::FileWritable(const std::string& path)
{
    return ::access(path.c_str(), W_OK) == 0;
}

bool FileSystem::MakeFolders(const std::string& folder)
{
    // Each missing folder from the top down; one that another program made
    // meanwhile counts as made.
    for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        if (!part.empty() && ::mkdir(part.c_str(), PrivateFolderMode) != 0 && errno != EEXIST)
            return false;
        if (end == std::string::npos)
            break;
    }
    struct stat status {};
    return ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

size_t FileNameStart(std::string_view path)
{
    return path.rfind('/') + 1;  // npos + 1 == 0
}

FileHandle FileSystem::Open(const std::string& path, OpenMode mode, uint32_t permissions)
{
    int fd;
    do {
        fd = ::open(path.c_str(), FlagsOf(mode) | O_CLOEXEC, static_cast<mode_t>(permissions));
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? NoFile : FileHandle{fd};
}

bool FileSystem::Close(FileHandle file)
{
    return ::close(DescriptorOf(file)) == 0;
}

int64_t FileSystem::ReadAt(FileHandle file, void* data, size_t size, uint64_t offset)
{
    ssize_t got;
    do {
        got = ::pread(DescriptorOf(file), data, size, static_cast<off_t>(offset));
    } while (got < 0 && errno == EINTR);
    return got;
}

int64_t FileSystem::WriteAt(FileHandle file, const void* data, size_t size, uint64_t offset)
{
    ssize_t put;
    do {
        put = ::pwrite(DescriptorOf(file), data, size, static_cast<off_t>(offset));
    } while (put < 0 && errno == EINTR);
    return put;
}

int64_t FileSystem::Read(FileHandle file, void* data, size_t size)
{
    ssize_t got;
    do {
        got = ::read(DescriptorOf(file), data, size);
    } while (got < 0 && errno == EINTR);
    return got;
}

bool FileSystem::WaitReadable(FileHandle file, int milliseconds)
{
    pollfd wait{DescriptorOf(file), POLLIN, 0};
    return ::poll(&wait, 1, milliseconds) > 0;
}

FileHandle FileSystem::StandardInput()
{
    return STDIN_FILENO;
}

bool FileSystem::Sync(FileHandle file)
{
    return ::fsync(DescriptorOf(file)) == 0;
}

bool FileSystem::Truncate(FileHandle file, uint64_t size)
{
    return ::ftruncate(DescriptorOf(file), static_cast<off_t>(size)) == 0;
}

bool FileSystem::Reserve(FileHandle file, uint64_t size)
{
#ifdef __linux__
    if (size == 0)
        return true;
    if (::fallocate(DescriptorOf(file), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0)
        return true;
    return errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL;  // the file system cannot
#else
    (void)file;
    (void)size;
    return true;
#endif
}

bool FileSystem::Stat(const std::string& path, FileInfo& info)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return false;
    Describe(status, info);
    return true;
}

bool FileSystem::StatOpen(FileHandle file, FileInfo& info)
{
    struct stat status {};
    if (::fstat(DescriptorOf(file), &status) != 0)
        return false;
    Describe(status, info);
    return true;
}

void FileSystem::KeepAttributes(FileHandle file, const FileInfo& old)
{
    // Owner first: changing it clears the set-id bits that the mode restores.
    // Only an administrator may give a file away; a user who may not keep
    // the owner still keeps the group where they are one of its members, so
    // that the others of a shared group keep the file. All best effort: a
    // failure leaves the user's own defaults.
    const int fd = DescriptorOf(file);
    if (::fchown(fd, static_cast<uid_t>(old.owner), static_cast<gid_t>(old.group)) != 0 &&
        ::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(old.group)) != 0) {
    }
    if (::fchmod(fd, static_cast<mode_t>(old.permissions)) != 0) {
    }
}

bool FileSystem::Replace(const std::string& from, const std::string& to)
{
    if (std::rename(from.c_str(), to.c_str()) != 0)
        return false;
    SyncFolder(to);
    return true;
}

bool FileSystem::Remove(const std::string& path)
{
    return ::unlink(path.c_str()) == 0;
}

bool FileSystem::ListFolder(const std::string& folder, std::vector<std::string>& names)
{
    names.clear();
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr)
        return false;
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    const int error = errno;  // 0 at the end of the listing
    ::closedir(listing);
    errno = error;
    return error == 0;
}

std::string FileSystem::LinkTarget(const std::string& path)
{
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr)
        return resolved;
    // A link whose file is not there yet: follow the links one by one, so
    // that the file is made where the last one points.
    std::string target = path;
    for (int followed = 0; followed < MaxLinksFollowed; ++followed) {
        char link[PATH_MAX];
        const ssize_t length = ::readlink(target.c_str(), link, sizeof link);
        if (length < 0 || static_cast<size_t>(length) >= sizeof link)
            return target;
        const std::string next(link, static_cast<size_t>(length));
        // A relative link is relative to the folder of the link itself.
        target = next.front() == '/' ? next : target.substr(0, FileNameStart(target)) + next;
    }
    return target;
}

}  // namespace reelwise

#include "runtime/FileSystem.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace reelwise {

FileSystem& FileSystem::Native()
{
    static FileSystem native;
    return native;
}

int FileSystem::Open(const char* path, int flags, mode_t mode)
{
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int FileSystem::Close(int fd)
{
    return ::close(fd);
}

ssize_t FileSystem::ReadAt(int fd, void* data, size_t size, off_t offset)
{
    return ::pread(fd, data, size, offset);
}

ssize_t FileSystem::WriteAt(int fd, const void* data, size_t size, off_t offset)
{
    return ::pwrite(fd, data, size, offset);
}

int FileSystem::Sync(int fd)
{
    return ::fsync(fd);
}

int FileSystem::Truncate(int fd, off_t size)
{
    return ::ftruncate(fd, size);
}

int FileSystem::Reserve(int fd, off_t size)
{
    if (size <= 0)
        return 0;
    return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size);
}

int FileSystem::Stat(const char* path, struct stat* info)
{
    return ::stat(path, info);
}

int FileSystem::StatOpen(int fd, struct stat* info)
{
    return ::fstat(fd, info);
}

int FileSystem::ChangeMode(int fd, mode_t mode)
{
    return ::fchmod(fd, mode);
}

int FileSystem::ChangeOwner(int fd, uid_t owner, gid_t group)
{
    return ::fchown(fd, owner, group);
}

int FileSystem::Rename(const char* from, const char* to)
{
    return std::rename(from, to);
}

int FileSystem::Remove(const char* path)
{
    return ::unlink(path);
}

}  // namespace reelwise

#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "runtime/FileSystem.h"

// The real file system with the faults of a full disk, a read-only folder or
// a failing device switched on one by one.
class FaultyFileSystem : public reelwise::FileSystem {
public:
    // New files cannot be made (a folder the user may not write to).
    bool refuseNewFiles = false;
    // Existing files cannot be opened for writing (files the user may not write).
    bool readOnlyFiles = false;
    // Bytes by which files may still grow before the disk is full; writing
    // over bytes a file already has needs no room.
    size_t diskSpace = std::numeric_limits<size_t>::max();
    // Each write puts at most this many bytes, as a system may.
    size_t bytesPerWrite = std::numeric_limits<size_t>::max();
    // The write call with this number (from 1) fails with an I/O error;
    // the device works again afterwards.
    int failingWrite = 0;
    bool failSync = false;
    bool failRename = false;

    int Open(const char* path, int flags, mode_t mode) override
    {
        const bool creates = (flags & O_CREAT) != 0 && ((flags & O_EXCL) != 0 || ::access(path, F_OK) != 0);
        if (refuseNewFiles && creates)
            return Fail(EACCES);
        if (readOnlyFiles && !creates && (flags & (O_WRONLY | O_RDWR)) != 0)
            return Fail(EACCES);
        return FileSystem::Open(path, flags, mode);
    }

    ssize_t WriteAt(int fd, const void* data, size_t size, off_t offset) override
    {
        if (++writes_ == failingWrite)
            return Fail(EIO);
        const size_t end = SizeOf(fd);
        const size_t within = static_cast<size_t>(offset) < end ? end - static_cast<size_t>(offset) : 0;
        size_t allowed = std::min(size, bytesPerWrite);
        if (allowed > within)
            allowed = within + std::min(allowed - within, diskSpace);
        if (allowed == 0)
            return Fail(ENOSPC);
        const ssize_t put = FileSystem::WriteAt(fd, data, allowed, offset);
        if (put > 0 && static_cast<size_t>(put) > within)
            diskSpace -= static_cast<size_t>(put) - within;
        return put;
    }

    int Reserve(int fd, off_t size) override
    {
        const size_t end = SizeOf(fd);
        if (static_cast<size_t>(size) > end && static_cast<size_t>(size) - end > diskSpace)
            return Fail(ENOSPC);
        return FileSystem::Reserve(fd, size);
    }

    int Sync(int fd) override { return failSync ? Fail(EIO) : FileSystem::Sync(fd); }

    int Rename(const char* from, const char* to) override
    {
        return failRename ? Fail(EBUSY) : FileSystem::Rename(from, to);
    }

private:
    static int Fail(int error)
    {
        errno = error;
        return -1;
    }

    static size_t SizeOf(int fd)
    {
        struct stat info {};
        ::fstat(fd, &info);
        return static_cast<size_t>(info.st_size);
    }

    int writes_ = 0;
};

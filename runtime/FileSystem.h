#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace reelwise {

// The few system calls that reading and writing the settings file makes,
// behind one class, so that tests can make any one of them fail the way a
// full disk, a read-only folder or a failing device would. Each method keeps
// the convention of the call it wraps: -1 (or a short count) with errno set.
class FileSystem {
public:
    FileSystem() = default;
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;
    virtual ~FileSystem() = default;

    // The real file system.
    static FileSystem& Native();

    virtual int Open(const char* path, int flags, mode_t mode);
    virtual int Close(int fd);
    virtual ssize_t ReadAt(int fd, void* data, size_t size, off_t offset);
    virtual ssize_t WriteAt(int fd, const void* data, size_t size, off_t offset);
    virtual int Sync(int fd);
    virtual int Truncate(int fd, off_t size);
    // Reserves disk space for the first `size` bytes without changing the
    // file's size; fails with EOPNOTSUPP where the file system cannot.
    virtual int Reserve(int fd, off_t size);
    virtual int Stat(const char* path, struct stat* info);
    virtual int StatOpen(int fd, struct stat* info);
    virtual int ChangeMode(int fd, mode_t mode);
    virtual int ChangeOwner(int fd, uid_t owner, gid_t group);
    virtual int Rename(const char* from, const char* to);
    virtual int Remove(const char* path);
};

}  // namespace reelwise

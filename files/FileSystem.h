// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace reelwise {

// An open file of the platform: a descriptor or a handle.
using FileHandle = std::intptr_t;
inline constexpr FileHandle NoFile = -1;

// How a file is opened. Every mode but CreateNew and ReadWriteCreate needs
// the file to exist; none of them but ReadInOrder waits on a named pipe that
// nobody serves.
enum class OpenMode {
    Read,             // an existing file, for reading
    ReadInOrder,      // an existing file, pipe or device, read from start to end (Read); a pipe waits for its writer
    WriteExisting,    // an existing file or device, for writing
    CreateNew,        // a new file, failing with EEXIST when one is there
    ReadWriteCreate,  // an existing file, or a new one, for both
};

// What a path names, following symbolic links.
struct FileInfo {
    enum class Kind { Regular, Folder, Other } kind = Kind::Regular;  // Other: a device or a pipe
    uint64_t size = 0;  // bytes, for a regular file
    // Permission bits and owner, carried over to a file that replaces this
    // one where the platform has them (0 elsewhere).
    uint32_t permissions = 0;
    uint32_t owner = 0, group = 0;
    // Windows' own attributes of the file (hidden, system, archive, ...),
    // carried over likewise; 0 elsewhere.
    uint32_t attributes = 0;
    // The last change of the content, in seconds since 1970 by the clock of
    // the file system that keeps the file.
    int64_t modifiedSeconds = 0;
};

// The few calls that reading and writing the settings file and reading a
// counter's log make, behind one class: one implementation per platform,
// chosen by the build, and tests that make any one call fail the way a full
// disk, a read-only folder or a failing device would. A failing call
// returns -1 (or false, or a short count) and sets errno to one of ENOENT,
// ENOTDIR, EEXIST, EACCES, EBUSY (a file held by another program for a
// moment), ENOSPC or EIO (others where the platform has them); calls
// interrupted by a signal are repeated within. Every call may be made from
// any thread.
class FileSystem {
public:
    FileSystem() = default;
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;
    virtual ~FileSystem() = default;

    // The real file system.
    static FileSystem& Native();

    // A new file gets `permissions` (narrowed by the user's umask, where
    // there is one).
    virtual FileHandle Open(const std::string& path, OpenMode mode, uint32_t permissions = 0666);
    virtual bool Close(FileHandle file);
    virtual int64_t ReadAt(FileHandle file, void* data, size_t size, uint64_t offset);
    // Reads on from where the last read ended, as a pipe or a terminal
    // gives its bytes: 0 at the end.
    virtual int64_t Read(FileHandle file, void* data, size_t size);
    virtual int64_t WriteAt(FileHandle file, const void* data, size_t size, uint64_t offset);
    // Flushes the file's data to the disk.
    virtual bool Sync(FileHandle file);
    virtual bool Truncate(FileHandle file, uint64_t size);
    // Reserves disk space for the first `size` bytes without changing the
    // file's size; true also where the file system cannot reserve.
    virtual bool Reserve(FileHandle file, uint64_t size);
    virtual bool Stat(const std::string& path, FileInfo& info);
    virtual bool StatOpen(FileHandle file, FileInfo& info);
    // Gives the file the permissions, owner and group of `old`; best effort:
    // only an administrator may give a file away, but a member of the old
    // file's group keeps that group.
    virtual void KeepAttributes(FileHandle file, const FileInfo& old);
    // Puts `from` in the place of `to` in one step, `to` replaced if it is
    // there with the replaced file's attributes and access rights kept
    // where the platform keeps them apart from the content (Windows), and
    // the folder's entry flushed to the disk where the platform can.
    virtual bool Replace(const std::string& from, const std::string& to);
    virtual bool Remove(const std::string& path);
    // The names in a folder, without "." and "..".
    virtual bool ListFolder(const std::string& folder, std::vector<std::string>& names);
    // The file that a path names at the end of its symbolic links, also when
    // that file does not exist yet; the path itself where no link is.
    virtual std::string LinkTarget(const std::string& path);

    // Whether this user may make files in a folder. Nothing is written
    // (Windows: a probe file of a name no other start uses, gone as it
    // closes).
    virtual bool FolderWritable(const std::string& folder);
    // Whether this user may write an existing file (or a device or folder
    // in its place). Nothing is opened for long, nothing written.
    virtual bool FileWritable(const std::string& path);
    // Makes a folder and any folders above it that are missing, each one
    // private to the user (0700 where there are permission bits, as the
    // XDG rule asks of a configuration folder).
    virtual bool MakeFolders(const std::string& folder);

    // Waits up to `milliseconds` until a read of the file would not wait:
    // bytes are there, or its end, or an error for the read to report.
    // True at once for a regular file; false when the time ran out or a
    // signal came.
    virtual bool WaitReadable(FileHandle file, int milliseconds);

    // The program's standard input, read with Read(): bytes as they come,
    // on every platform. Never to be closed.
    static FileHandle StandardInput();
};

// Where the file name of a path begins: after its last folder separator
// ("/" here, "/" or "\" on Windows), or 0.
//   FileNameStart("/opt/reelwise/reelwise") -> 14     FileNameStart("tool.ini") -> 0
size_t FileNameStart(std::string_view path);

}  // namespace reelwise

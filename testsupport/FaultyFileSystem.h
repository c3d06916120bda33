// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <string>

#include "files/FileSystem.h"

// The real file system with the faults of a full disk, a read-only folder or
// a failing device switched on one by one.
class FaultyFileSystem : public reelwise::FileSystem {
public:
    // New files cannot be made (a folder the user may not write to).
    bool refuseNewFiles = false;
    // Existing files cannot be opened for writing (files the user may not write).
    bool readOnlyFiles = false;
    // Existing files cannot be opened at all (files the user may not read).
    bool unreadableFiles = false;
    // Bytes by which files may still grow before the disk is full; writing
    // over bytes a file already has needs no room.
    size_t diskSpace = std::numeric_limits<size_t>::max();
    // Each write puts at most this many bytes, as a system may.
    size_t bytesPerWrite = std::numeric_limits<size_t>::max();
    // The write call with this number (from 1) fails with an I/O error;
    // the device works again afterwards.
    int failingWrite = 0;
    // The read call (in order, as a log is read) with this number fails
    // with an I/O error.
    int failingRead = 0;
    bool failSync = false;
    // Every replace fails with nothing changed.
    bool failReplace = false;
    // The first this many replaces are refused for a moment (another
    // program holds the file), as Windows' virus scanners and indexers do.
    int busyReplaces = 0;
    // A replace of an existing file fails halfway, as a replace done in two
    // steps can (Windows' ReplaceFileW): the old file is gone, the new one
    // keeps its own name.
    bool replaceFailsHalfway = false;
    // A new file cannot be moved to where no file is.
    bool failMovesIntoPlace = false;
    // Replaces asked for, and opens that rewrite a file in place.
    int replaces = 0;
    int inPlaceOpens = 0;

    reelwise::FileHandle Open(const std::string& path, reelwise::OpenMode mode, uint32_t permissions) override
    {
        using reelwise::OpenMode;
        std::error_code ignored;
        const bool creates = mode == OpenMode::CreateNew ||
                             (mode == OpenMode::ReadWriteCreate && !std::filesystem::exists(path, ignored));
        if (refuseNewFiles && creates)
            return Fail(EACCES, reelwise::NoFile);
        if (readOnlyFiles && !creates && mode != OpenMode::Read)
            return Fail(EACCES, reelwise::NoFile);
        if (unreadableFiles && !creates)
            return Fail(EACCES, reelwise::NoFile);
        if (mode == OpenMode::ReadWriteCreate)
            ++inPlaceOpens;
        return FileSystem::Open(path, mode, permissions);
    }

    bool FileWritable(const std::string& path) override
    {
        if (readOnlyFiles || unreadableFiles)
            return Fail(EACCES, false);
        return FileSystem::FileWritable(path);
    }

    int64_t WriteAt(reelwise::FileHandle file, const void* data, size_t size, uint64_t offset) override
    {
        if (++writes_ == failingWrite)
            return Fail(EIO, int64_t{-1});
        const uint64_t end = SizeOf(file);
        const size_t within = offset < end ? static_cast<size_t>(end - offset) : 0;
        size_t allowed = std::min(size, bytesPerWrite);
        if (allowed > within)
            allowed = within + std::min(allowed - within, diskSpace);
        if (allowed == 0)
            return Fail(ENOSPC, int64_t{-1});
        const int64_t put = FileSystem::WriteAt(file, data, allowed, offset);
        if (put > 0 && static_cast<size_t>(put) > within)
            diskSpace -= static_cast<size_t>(put) - within;
        return put;
    }

    int64_t Read(reelwise::FileHandle file, void* data, size_t size) override
    {
        if (++reads_ == failingRead)
            return Fail(EIO, int64_t{-1});
        return FileSystem::Read(file, data, size);
    }

    bool Reserve(reelwise::FileHandle file, uint64_t size) override
    {
        const uint64_t end = SizeOf(file);
        if (size > end && size - end > diskSpace)
            return Fail(ENOSPC, false);
        return FileSystem::Reserve(file, size);
    }

    bool Sync(reelwise::FileHandle file) override { return failSync ? Fail(EIO, false) : FileSystem::Sync(file); }

    bool Replace(const std::string& from, const std::string& to) override
    {
        ++replaces;
        std::error_code ignored;
        const bool targetThere = std::filesystem::exists(to, ignored);
        if (failReplace || (failMovesIntoPlace && !targetThere))
            return Fail(EIO, false);
        if (replaces <= busyReplaces)
            return Fail(EBUSY, false);
        if (replaceFailsHalfway && targetThere) {
            std::filesystem::remove(to, ignored);
            return Fail(EIO, false);
        }
        return FileSystem::Replace(from, to);
    }

private:
    template <typename Result>
    static Result Fail(int error, Result result)
    {
        errno = error;
        return result;
    }

    uint64_t SizeOf(reelwise::FileHandle file)
    {
        reelwise::FileInfo info;
        return FileSystem::StatOpen(file, info) ? info.size : 0;
    }

    int writes_ = 0;
    int reads_ = 0;
};

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <array>
#include <streambuf>

#include "files/FileSystem.h"

namespace reelwise {

// A stream's buffer that reads a file, a pipe or standard input from start
// to end through the file system, so that a log of any length is read in
// constant memory and the faults of the file system reach the reader:
// a read that fails throws EReadError, where a stream would only end.
//   FileReadBuffer input(files, FileSystem::StandardInput(), FileReadBuffer::Borrowed);
//   std::istream in(&input);
class FileReadBuffer : public std::streambuf {
public:
    enum Ownership { Owned, Borrowed };  // whether the buffer closes the file
    FileReadBuffer(FileSystem& files, FileHandle file, Ownership ownership);
    FileReadBuffer(const FileReadBuffer&) = delete;
    FileReadBuffer& operator=(const FileReadBuffer&) = delete;
    ~FileReadBuffer() override;

    // Waits up to `milliseconds` for bytes to read (or the end): false when
    // none came in time, so that a reader of a live pipe can look up.
    bool WaitForBytes(int milliseconds);

    // The reason of the failed read, errno's number; 0 while none failed.
    int Error() const { return error_; }

protected:
    int_type underflow() override;

private:
    static constexpr size_t Size = 64 * 1024;

    FileSystem& files_;
    FileHandle file_;
    Ownership ownership_;
    int error_ = 0;
    std::array<char, Size> buffer_{};
};

}  // namespace reelwise

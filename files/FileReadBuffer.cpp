// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "files/FileReadBuffer.h"

#include <cerrno>

#include "runtime/Exception.h"

namespace reelwise {

FileReadBuffer::FileReadBuffer(FileSystem& files, FileHandle file, Ownership ownership)
    : files_(files), file_(file), ownership_(ownership)
{
}

FileReadBuffer::~FileReadBuffer()
{
    if (ownership_ == Owned && file_ != NoFile)
        files_.Close(file_);
}

bool FileReadBuffer::WaitForBytes(int milliseconds)
{
    // Bytes still unread in the buffer answer first; waiting on the file alone could time out
    // while they lie here.
    return gptr() < egptr() || files_.WaitReadable(file_, milliseconds);
}

FileReadBuffer::int_type FileReadBuffer::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    const int64_t got = files_.Read(file_, buffer_.data(), buffer_.size());
    if (got < 0) {
        // Error() keeps 0 for no failure, so a failed read that left errno at 0 counts as EIO.
        error_ = errno != 0 ? errno : EIO;
        throw EReadError();
    }
    if (got == 0)
        return traits_type::eof();
    // Only what arrived is readable: after 10 bytes from a pipe, the eleventh character calls for
    // another read.
    setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
    return traits_type::to_int_type(*gptr());
}

}  // namespace reelwise

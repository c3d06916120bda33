// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "cli/LogSource.h"

#include <cerrno>
#include <cstring>

#include "files/FileReadBuffer.h"

namespace reelwise {

// Picks the buffer a log is read from: for "-" the context's own input, which is only borrowed,
// else a FileReadBuffer that lives as long as this object.
LogSource::LogSource(const std::string& name, const CommandContext& c) : name_(name == "-" ? "standard input" : name)
{
    if (name == "-") {
        buffer_ = c.in.rdbuf();
        return;
    }
    FileInfo info;
    // A Stat that fails is passed over here, leaving Open to decide.
    if (c.files.Stat(name, info) && info.kind == FileInfo::Kind::Folder)
        throw InputError("cannot read '" + name + "': it is a folder");
    const FileHandle file = c.files.Open(name, OpenMode::ReadInOrder);
    if (file == NoFile)
        throw InputError("cannot read '" + name + "': " + std::strerror(errno));
    owned_ = std::make_unique<FileReadBuffer>(c.files, file, FileReadBuffer::Owned);
    buffer_ = owned_.get();
}

// Defined where FileReadBuffer is complete, as unique_ptr's deletion needs; the header only
// declares it.
LogSource::~LogSource() = default;

}  // namespace reelwise

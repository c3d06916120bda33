// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <memory>
#include <streambuf>
#include <string>

#include "cli/Command.h"

namespace reelwise {

class FileReadBuffer;

// The log as a stream's buffer: standard input, or a file opened through
// the file system (a folder is refused by name).
class LogSource {
public:
    // Throws InputError where the log cannot be opened.
    LogSource(const std::string& name, const CommandContext& c);
    ~LogSource();
    LogSource(const LogSource&) = delete;
    LogSource& operator=(const LogSource&) = delete;

    std::streambuf& Buffer() { return *buffer_; }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
    std::unique_ptr<FileReadBuffer> owned_;
    std::streambuf* buffer_ = nullptr;
};

}  // namespace reelwise

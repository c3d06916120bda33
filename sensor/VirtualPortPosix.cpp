// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "sensor/VirtualPort.h"

#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace reelwise {

struct VirtualPort::Platform {
    int board = -1;
    int port = -1;  // held open, so that the board's end can be written before a reader comes
    std::string link;
};

VirtualPort::VirtualPort() : platform_(std::make_unique<Platform>()) {}

VirtualPort::~VirtualPort()
{
    if (!platform_->link.empty())
        ::unlink(platform_->link.c_str());
    for (const int fd : {platform_->board, platform_->port}) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool VirtualPort::Open(const std::string& name)
{
    char path[128] = {};
    termios raw {};
    ::cfmakeraw(&raw);
    if (::openpty(&platform_->board, &platform_->port, path, &raw, nullptr) != 0) {
        reason_ = std::string("cannot make a pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    // Only a link of an earlier run is replaced, never a file of the user's.
    struct stat existing {};
    if (::lstat(name.c_str(), &existing) == 0 && S_ISLNK(existing.st_mode))
        ::unlink(name.c_str());
    if (::symlink(path, name.c_str()) != 0) {
        reason_ = "cannot make the link " + name + ": " + std::strerror(errno);
        return false;
    }
    platform_->link = name;
    return true;
}

bool VirtualPort::Write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t put = ::write(platform_->board, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            reason_ = std::string("cannot write: ") + std::strerror(errno);
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(put));
    }
    return true;
}

}  // namespace reelwise

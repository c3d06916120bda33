// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "sensor/VirtualPort.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace reelwise {
namespace {

// How often a wait looks whether to stop.
constexpr int LookEvery = 100;  // ms
// The longest that bytes written take to reach the port's side.
constexpr int VisibleWithin = 1000;  // ms
// How often the port is looked at for a hold whose reader has gone.
constexpr std::chrono::milliseconds LookForHoldEvery{100};

}  // namespace

struct VirtualPort::Platform {
    int board = -1;
    int port = -1;  // held open, so that the board's end can be written before a reader comes
    std::string link;
    std::chrono::steady_clock::time_point lookedForHold{};

    void ReleaseAbandonedHold();
};

// A reader of this program holds the port exclusively (TIOCEXCL: every other
// open but root's is refused) and locks it first (flock). A reader that
// ends without closing the port (killed) loses its lock to the kernel, but
// the exclusive mode outlasts it: a pseudo-terminal keeps it while its
// board's end is open, as it is here. The next reader (root excepted) would
// be told the port is busy until the port is made anew, where a real port
// is free once its reader has gone. So a port that is exclusive while nobody holds the
// lock has lost its reader, and its hold is lifted here.
void VirtualPort::Platform::ReleaseAbandonedHold()
{
    const auto now = std::chrono::steady_clock::now();
    if (port < 0 || now - lookedForHold < LookForHoldEvery)
        return;
    lookedForHold = now;
#ifdef TIOCGEXCL
    // Only an exclusive port is locked to look: a reader that opens a free
    // port never finds it locked by the look. Where the system cannot tell
    // (an emulator that does not know the request), the look is made all
    // the same.
    int exclusive = 0;
    if (::ioctl(port, TIOCGEXCL, &exclusive) == 0 && exclusive == 0)
        return;
#endif
    if (::flock(port, LOCK_EX | LOCK_NB) != 0)
        return;  // a reader lives: its hold stays
    // Lifted while locked: a reader that opens the port now cannot take its
    // lock, so no live reader's hold is ever the one lifted.
    ::ioctl(port, TIOCNXCL);
    ::flock(port, LOCK_UN);
}

VirtualPort::VirtualPort() : platform_(std::make_unique<Platform>()) {}

VirtualPort::~VirtualPort()
{
    Close();
}

bool VirtualPort::Open(const std::string& link)
{
    Close();
    char path[128] = {};
    termios raw {};
    ::cfmakeraw(&raw);
    if (::openpty(&platform_->board, &platform_->port, path, &raw, nullptr) != 0) {
        reason_ = std::string("cannot make a pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    // The board's end waits in poll, never in a write, so that a stop is seen.
    ::fcntl(platform_->board, F_SETFL, ::fcntl(platform_->board, F_GETFL) | O_NONBLOCK);
    for (const int fd : {platform_->board, platform_->port})
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    name_ = path;
    if (link.empty())
        return true;
    // Only a link of an earlier run is replaced, never a file of the user's.
    struct stat existing {};
    if (::lstat(link.c_str(), &existing) == 0 && S_ISLNK(existing.st_mode))
        ::unlink(link.c_str());
    if (::symlink(path, link.c_str()) != 0) {
        reason_ = "cannot make the link " + link + ": " + std::strerror(errno);
        return false;
    }
    platform_->link = link;
    return true;
}

void VirtualPort::Close()
{
    if (!platform_->link.empty())
        ::unlink(platform_->link.c_str());
    platform_->link.clear();
    for (int* fd : {&platform_->board, &platform_->port}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

bool VirtualPort::Write(std::string_view bytes, const StopRequest& stop)
{
    while (!bytes.empty()) {
        if (stop && stop()) {
            reason_ = "stopped";
            return false;
        }
        // Looked at as the board writes, and while it waits for a reader
        // (one killed leaves the port full).
        platform_->ReleaseAbandonedHold();
        const ssize_t put = ::write(platform_->board, bytes.data(), bytes.size());
        if (put > 0) {
            bytes.remove_prefix(static_cast<size_t>(put));
            continue;
        }
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Full: nobody reads. Wait a moment for room, then look again.
            pollfd wait{platform_->board, POLLOUT, 0};
            ::poll(&wait, 1, LookEvery);
            continue;
        }
        reason_ = std::string("cannot write: ") + std::strerror(put < 0 ? errno : EIO);
        return false;
    }
    return true;
}

int64_t VirtualPort::Read(char* data, size_t size, std::chrono::milliseconds timeout)
{
    if (platform_->board < 0)
        return -1;
    pollfd wait{platform_->board, POLLIN, 0};
    const int ready = ::poll(&wait, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, timeout.count())));
    if (ready < 0)
        return errno == EINTR ? 0 : -1;
    if (ready == 0)
        return 0;
    const ssize_t got = ::read(platform_->board, data, size);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return 0;
    if (got < 0) {
        reason_ = std::string("cannot read: ") + std::strerror(errno);
        return -1;
    }
    return static_cast<int64_t>(got);
}

bool VirtualPort::Drain(std::chrono::milliseconds idle, const StopRequest& stop)
{
    // Bytes just written reach the port's side a moment later (the kernel
    // passes them on in a work of its own): until then the port looks
    // empty. Waited for, unless a reader takes them first.
    pollfd written{platform_->port, POLLIN, 0};
    if (platform_->port >= 0)
        ::poll(&written, 1, VisibleWithin);
    int waiting = 0;
    int waitedBefore = -1;
    auto lastProgress = std::chrono::steady_clock::now();
    while (platform_->port >= 0 && ::ioctl(platform_->port, FIONREAD, &waiting) == 0 && waiting > 0) {
        const auto now = std::chrono::steady_clock::now();
        if (waiting != waitedBefore) {
            waitedBefore = waiting;
            lastProgress = now;
        }
        if (now - lastProgress >= idle || (stop && stop()))
            return false;
        platform_->ReleaseAbandonedHold();
        ::poll(nullptr, 0, 10);
    }
    return waiting == 0;
}

}  // namespace reelwise

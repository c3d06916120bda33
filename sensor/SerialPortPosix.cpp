// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The serial ports of Linux, macOS and the BSDs: termios, raw, and poll.
#include "sensor/SerialPort.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace reelwise {
namespace {

struct BaudRate {
    long baud;
    speed_t constant;
};

// The rates termios names; a board's USB port ignores the rate.
constexpr BaudRate BaudRates[] = {
    {1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},
    {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
    {230400, B230400},
#ifdef B460800
    {460800, B460800},
#endif
#ifdef B921600
    {921600, B921600},
#endif
};

const BaudRate* RateOf(int64_t baud)
{
    const auto rate =
        std::find_if(std::begin(BaudRates), std::end(BaudRates), [baud](const BaudRate& r) { return r.baud == baud; });
    return rate == std::end(BaudRates) ? nullptr : rate;
}

// What an open's failure means to the user.
SerialPort::Fault OpenFaultOf(int error)
{
    switch (error) {
    case ENOENT: case ENODEV: case ENXIO: return SerialPort::Fault::NotFound;
    case EACCES: case EPERM: return SerialPort::Fault::NoPermission;
    case EBUSY: return SerialPort::Fault::Busy;
    default: return SerialPort::Fault::Other;
    }
}

// The names below a folder, as full paths, sorted.
std::vector<std::string> Entries(const std::string& folder, const std::string& prefix = {})
{
    std::vector<std::string> found;
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr)
        return found;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && name.rfind(prefix, 0) == 0)
            found.push_back(folder + "/" + name);
    }
    ::closedir(listing);
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

bool PortTakesBaud(int64_t baud)
{
    return RateOf(baud) != nullptr;
}

std::string PortBauds()
{
    std::string rates;
    for (const BaudRate& rate : BaudRates)
        rates += (rates.empty() ? "" : ", ") + std::to_string(rate.baud);
    return rates;
}

struct SerialPort::Platform {
    int fd = -1;
};

SerialPort::SerialPort() : platform_(std::make_unique<Platform>()) {}

SerialPort::~SerialPort()
{
    Close();
}

std::vector<SerialPort::Listed> SerialPort::List()
{
    // The boards by their USB names first (the links udev makes), then the
    // USB ports by their devices, then a Raspberry Pi's own.
    std::vector<Listed> ports;
    std::vector<std::string> named;
    for (const std::string& link : Entries("/dev/serial/by-id")) {
        char target[PATH_MAX];
        if (::realpath(link.c_str(), target) != nullptr)
            named.emplace_back(target);
        ports.push_back({link, link.substr(link.rfind('/') + 1)});
    }
    for (const char* prefix : {"ttyACM", "ttyUSB"}) {
        for (const std::string& device : Entries("/dev", prefix)) {
            if (std::find(named.begin(), named.end(), device) == named.end())
                ports.push_back({device, device.substr(5)});
        }
    }
    struct stat status {};
    if (::stat("/dev/serial0", &status) == 0)
        ports.push_back({"/dev/serial0", "the Raspberry Pi's serial port"});
    return ports;
}

bool SerialPort::Open(const std::string& name, int baud)
{
    Close();
    fault_ = Fault::None;
    reason_.clear();
    const BaudRate* rate = RateOf(baud);
    if (rate == nullptr)
        return Fail(Fault::BadBaud, std::to_string(baud) + " is none of " + PortBauds());
    int fd;
    do {
        fd = ::open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        const Fault fault = OpenFaultOf(error);
        return Fail(fault, fault == Fault::Other ? std::strerror(error) : "");
    }
    // For this program alone: another that opens it the same way is told
    // it is busy (the lock holds for root as well).
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return Fail(Fault::Busy);
    }
    termios settings {};
    if (::tcgetattr(fd, &settings) != 0) {
        ::close(fd);
        return Fail(Fault::NotAPort);
    }
    // No other open while this one lasts (root excepted); Close lifts it,
    // or the next open of a port whose other end stays (a pseudo-terminal)
    // would be refused to every user but root.
    ::ioctl(fd, TIOCEXCL);
    ::cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CRTSCTS);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    ::cfsetispeed(&settings, rate->constant);
    ::cfsetospeed(&settings, rate->constant);
    platform_->fd = fd;
    if (::tcsetattr(fd, TCSANOW, &settings) != 0) {
        const int error = errno;
        Close();
        return Fail(Fault::Other, std::string("cannot set the port up: ") + std::strerror(error));
    }
    // Where the port has the modem lines: a pseudo-terminal has none.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIS, &lines);
    // What waited in the port (and its adapter) from before is old.
    ::tcflush(fd, TCIFLUSH);
    return true;
}

void SerialPort::Close()
{
    if (platform_->fd >= 0) {
        ::ioctl(platform_->fd, TIOCNXCL);
        ::close(platform_->fd);
    }
    platform_->fd = -1;
}

bool SerialPort::IsOpen() const
{
    return platform_->fd >= 0;
}

int64_t SerialPort::Read(char* data, size_t size, std::chrono::milliseconds timeout)
{
    if (platform_->fd < 0)
        return -1;
    pollfd wait{platform_->fd, POLLIN, 0};
    const int ready = ::poll(&wait, 1, static_cast<int>(timeout.count()));
    if (ready < 0 && errno == EINTR)
        return 0;
    if (ready == 0)
        return 0;
    ssize_t got = -1;
    if (ready > 0 && (wait.revents & POLLIN) != 0) {
        do {
            got = ::read(platform_->fd, data, size);
        } while (got < 0 && errno == EINTR);
        if (got > 0)
            return got;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return 0;
    }
    // Readable with nothing to read, a hang-up, an error: the other end
    // (the board, the pseudo-terminal's writer) has gone.
    Close();
    Fail(Fault::Gone);
    return -1;
}

bool SerialPort::Write(std::string_view bytes, const StopRequest& stop)
{
    while (!bytes.empty() && platform_->fd >= 0) {
        if (stop && stop())
            return Fail(Fault::Stopped);
        const ssize_t put = ::write(platform_->fd, bytes.data(), bytes.size());
        if (put > 0) {
            bytes.remove_prefix(static_cast<size_t>(put));
            continue;
        }
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Full: wait a moment for room, then look whether to stop.
            pollfd wait{platform_->fd, POLLOUT, 0};
            ::poll(&wait, 1, 100);
            continue;
        }
        Close();
        return Fail(Fault::Gone);
    }
    return bytes.empty();
}

}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "sensor/SerialPort.h"

namespace reelwise {

// The calls themselves are the platform's: SerialPortPosix.cpp or
// SerialPortWindows.cpp, whichever the build takes. They say which fault
// happened; what the user reads of it is said here alone.

std::string SerialPort::MessageOf(Fault fault)
{
    switch (fault) {
    case Fault::None: return {};
    case Fault::NotFound: return "no such port (is the board plugged in?)";
    case Fault::Busy: return "the port is in use by another program";
    case Fault::NoPermission:
        return "permission denied: add your user to the group that owns the port (on Debian and the "
               "Raspberry Pi: sudo adduser $USER dialout), then log in again";
    case Fault::NotAPort: return "not a serial port";
    case Fault::BadBaud: return "the port cannot take that baud rate";
    case Fault::Gone: return "the port went away (unplugged?)";
    case Fault::Stopped: return "stopped";
    case Fault::Other: return "the port failed";
    }
    return {};
}

bool SerialPort::Fail(Fault fault, const std::string& detail)
{
    fault_ = fault;
    reason_ = MessageOf(fault);
    if (!detail.empty())
        reason_ += ": " + detail;
    return false;
}

}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "sensor/SerialPort.h"

#include <utility>

namespace reelwise {

// The calls themselves are the platform's: SerialPortPosix.cpp or
// SerialPortWindows.cpp, whichever the build takes.

bool SerialPort::Fail(Fault fault, std::string reason)
{
    fault_ = fault;
    reason_ = std::move(reason);
    return false;
}

}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>
#include <string>

namespace reelwise {

// The baud rates a serial port takes on this platform, one rule for the
// window, reelwise-cli and the port itself: a board's USB port ignores the
// rate, a real UART must match it. Defined in the platform's port file.
inline constexpr int DefaultSensorBaud = 115200;

// Whether the platform can set this rate: termios's named rates on POSIX,
// any rate up to 4,000,000 on Windows (its driver may still refuse one).
bool PortTakesBaud(int64_t baud);
// The rates it takes, as a person reads them: "1200, 2400, ..., 230400".
std::string PortBauds();

}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include "sensor/SerialPort.h"

namespace reelwise {

// What a Windows error of a port's call means: while opening (`opening`),
// or once it is open, where each error a removed USB adapter gives is the
// port gone. SerialPortWindows.cpp maps every error through it.
//   PortFaultOf(ERROR_FILE_NOT_FOUND, true) -> NotFound
//   PortFaultOf(ERROR_DEVICE_NOT_CONNECTED, false) -> Gone
SerialPort::Fault PortFaultOf(unsigned long error, bool opening);

}  // namespace reelwise

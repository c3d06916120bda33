// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// What Windows' errors of a port mean: while opening, the reasons a person
// is told; once open, every error a removed USB adapter gives is the port
// gone, and any other is the port's own, read on.
#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "sensor/PortFaultsWindows.h"

namespace reelwise {
namespace {

using Fault = SerialPort::Fault;

TEST(SerialPortWindows, ErrorsMapToFaults)
{
    const struct {
        DWORD error;
        bool opening;
        Fault fault;
    } cases[] = {
        {ERROR_FILE_NOT_FOUND, true, Fault::NotFound},
        {ERROR_PATH_NOT_FOUND, true, Fault::NotFound},
        {ERROR_ACCESS_DENIED, true, Fault::Busy},
        {ERROR_SHARING_VIOLATION, true, Fault::Busy},
        {ERROR_GEN_FAILURE, true, Fault::Other},
        // A USB adapter pulled out, by its driver's error.
        {ERROR_ACCESS_DENIED, false, Fault::Gone},
        {ERROR_BAD_COMMAND, false, Fault::Gone},
        {ERROR_DEVICE_NOT_CONNECTED, false, Fault::Gone},
        {ERROR_OPERATION_ABORTED, false, Fault::Gone},
        {ERROR_GEN_FAILURE, false, Fault::Gone},
        {ERROR_FILE_NOT_FOUND, false, Fault::Gone},
        {ERROR_INVALID_HANDLE, false, Fault::Gone},
        {ERROR_NOT_READY, false, Fault::Gone},  // Wine's, once the terminal behind the port hung up
        // The port's own: a framing error, an overrun, cleared and read on.
        {ERROR_IO_DEVICE, false, Fault::Other},
        {ERROR_COUNTER_TIMEOUT, false, Fault::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(PortFaultOf(c.error, c.opening), c.fault) << (c.opening ? "opening" : "open");
    }
}

// A port that is not there, and a baud rate beyond what Windows is asked.
TEST(SerialPortWindows, APortThatCannotBeOpenedSaysWhy)
{
    SerialPort port;
    EXPECT_FALSE(port.Open("COM250"));
    EXPECT_EQ(port.LastFault(), Fault::NotFound);
    EXPECT_EQ(port.Reason(), "no such port (is the board plugged in?)");
    EXPECT_FALSE(port.Open("COM250", 5'000'000));
    EXPECT_EQ(port.LastFault(), Fault::BadBaud);
    EXPECT_FALSE(PortTakesBaud(0));
    EXPECT_TRUE(PortTakesBaud(250000));
}

}  // namespace
}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sensor/PortRates.h"
#include "sensor/StopRequest.h"

namespace reelwise {

// A serial port of the system: a USB board (Linux's /dev/ttyACM0 and
// /dev/ttyUSB0, Windows' COM3), a Raspberry Pi's /dev/serial0, or a
// pseudo-terminal. One implementation per platform, chosen by the build:
// termios and poll on POSIX, CreateFileW and ReadFile with short timeouts on
// Windows. Opened raw (8 data bits, no parity, one stop bit, no flow
// control) and for this program alone; DTR and RTS are asserted where the
// port has them, since many boards start sending (or reset) on DTR, and a
// port without them (a pseudo-terminal, some adapters) is no error. What
// waited in the port from before it was opened is thrown away: it is old.
class SerialPort {
public:
    // Why a port could not be opened, or stopped. The platform's errors
    // map to these; the messages are one table for every platform.
    enum class Fault {
        None,
        NotFound,      // no such port (unplugged, a mistyped name)
        Busy,          // another program has it open
        NoPermission,  // the user may not open it (Linux: not in the group dialout)
        NotAPort,      // a file, not a serial port
        BadBaud,       // a baud rate the port cannot take
        Gone,          // it was open and went away (unplugged)
        Stopped,       // a write given up when asked to stop
        Other,         // the system's own reason follows
    };
    // The message of a fault, as a person reads it, with what to do where
    // there is something.
    static std::string MessageOf(Fault fault);

    // A port the system reports: its name to open, and what a person
    // recognises it by (the board's USB name where the system has one).
    struct Listed {
        std::string name;
        std::string description;
    };
    static std::vector<Listed> List();

    static constexpr int DefaultBaud = DefaultSensorBaud;

    SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;
    ~SerialPort();

    // Opens the port named (a path, or "COM3" on Windows). False with the
    // reason in LastFault() and Reason().
    bool Open(const std::string& name, int baud = DefaultBaud);
    void Close();
    bool IsOpen() const;

    // Waits up to `timeout` for bytes and takes what has come, at most
    // `size`: their count, 0 when none came in time, -1 when the port
    // failed or went away (LastFault() Gone), which closes it.
    int64_t Read(char* data, size_t size, std::chrono::milliseconds timeout);
    // Writes all of `bytes`, waiting while the port is full; false when the
    // port failed or went away, or when `stop` asks to give up (Stopped).
    bool Write(std::string_view bytes, const StopRequest& stop = {});

    Fault LastFault() const { return fault_; }
    // The reason as a person reads it: MessageOf the fault, and for Other
    // and BadBaud what the system said.
    const std::string& Reason() const { return reason_; }

private:
    struct Platform;

    bool Fail(Fault fault, const std::string& detail = {});

    std::unique_ptr<Platform> platform_;
    Fault fault_ = Fault::None;
    std::string reason_;
};

}  // namespace reelwise

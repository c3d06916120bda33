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

namespace reelwise {

// A serial port of the system: a USB board (Linux's /dev/ttyACM0 and
// /dev/ttyUSB0, Windows' COM3), a Raspberry Pi's /dev/serial0, or a
// pseudo-terminal. One implementation per platform, chosen by the build:
// termios and poll on POSIX, CreateFileW and ReadFile with short timeouts on
// Windows. Opened raw (8 data bits, no parity, one stop bit, no flow
// control) and for this program alone; DTR and RTS are asserted where the
// port has them, since many boards start sending (or reset) on DTR, and a
// port without them (a pseudo-terminal, some adapters) is no error.
class SerialPort {
public:
    // Why a port could not be opened, or stopped.
    enum class Fault {
        None,
        NotFound,      // no such port (unplugged, a mistyped name)
        Busy,          // another program has it open
        NoPermission,  // Linux: the user is not in the group that owns it (dialout)
        NotAPort,      // a file, not a serial port
        BadBaud,       // a baud rate the port cannot take
        Gone,          // it was open and went away (unplugged)
        Other,
    };

    // A port the system reports: its name to open, and what a person
    // recognises it by (the board's USB name where the system has one).
    struct Listed {
        std::string name;
        std::string description;
    };
    static std::vector<Listed> List();

    static constexpr int DefaultBaud = 115200;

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
    // Writes all of `bytes`; false when the port failed or went away.
    bool Write(std::string_view bytes);

    Fault LastFault() const { return fault_; }
    // The reason as a person reads it, with what to do where there is
    // something: "permission denied: add your user to the group dialout".
    const std::string& Reason() const { return reason_; }

private:
    struct Platform;

    bool Fail(Fault fault, std::string reason);

    std::unique_ptr<Platform> platform_;
    Fault fault_ = Fault::None;
    std::string reason_;
};

}  // namespace reelwise

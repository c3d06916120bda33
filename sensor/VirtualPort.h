// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "sensor/StopRequest.h"

namespace reelwise {

// A serial port without hardware, for trying Reelwise and for tests: a
// pseudo-terminal whose port end a program opens (by its name, or by a
// link of the caller's), while the caller writes the board's lines into
// the other end. Raw, so that the lines arrive as written; the port end is
// held open too, so that lines written before a reader comes wait there.
// Its reader's exclusive hold on the port does not outlast the reader: as
// it writes and waits, the port lifts a hold whose reader has gone without
// lifting it (killed), so that the next reader opens it as it would a real
// port. Closing it is unplugging the board. POSIX has them; on Windows a virtual
// port pair (com0com) takes its place, and Open says so.
class VirtualPort {
public:
    VirtualPort();
    VirtualPort(const VirtualPort&) = delete;
    VirtualPort& operator=(const VirtualPort&) = delete;
    ~VirtualPort();  // closes it; the link goes with it

    // Makes the port, and the link `link` to it where one is named
    // (replacing a link of an earlier run, never a file). False with the
    // reason.
    bool Open(const std::string& link = {});
    // The port's own name: "/dev/pts/7".
    const std::string& Name() const { return name_; }
    // Writes as the board does, waiting while the port is full; false once
    // it cannot, or when `stop` asks to give up.
    bool Write(std::string_view bytes, const StopRequest& stop = {});
    // Waits up to `timeout` for what the port's reader wrote to it (a
    // program's commands to the board) and takes it, at most `size`: the
    // count of bytes, 0 when none came in time, -1 when the port failed.
    int64_t Read(char* data, size_t size, std::chrono::milliseconds timeout);
    // Waits until a reader has taken every byte written, so that closing
    // throws none away: as long as the reader takes some within `idle`, and
    // until `stop` asks to give up. True when every byte was taken (or
    // thrown away by the reader's open).
    bool Drain(std::chrono::milliseconds idle, const StopRequest& stop = {});
    void Close();
    const std::string& Reason() const { return reason_; }

private:
    struct Platform;
    std::unique_ptr<Platform> platform_;
    std::string name_;
    std::string reason_;
};

}  // namespace reelwise

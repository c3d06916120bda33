// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace reelwise {

// A serial port without hardware, for trying Reelwise and for tests: a
// pseudo-terminal whose port end the program opens under a name of the
// caller's (a link), while the caller writes the board's lines into the
// other end. POSIX has them; on Windows a virtual port pair (com0com) takes
// its place, and Open says so.
class VirtualPort {
public:
    VirtualPort();
    VirtualPort(const VirtualPort&) = delete;
    VirtualPort& operator=(const VirtualPort&) = delete;
    ~VirtualPort();  // the link goes with it

    // Makes the port and the link `name` to it (replacing a link of an
    // earlier run). False with the reason.
    bool Open(const std::string& name);
    // Writes as the board does; false once nobody can read it any more.
    bool Write(std::string_view bytes);
    const std::string& Reason() const { return reason_; }

private:
    struct Platform;
    std::unique_ptr<Platform> platform_;
    std::string reason_;
};

}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <string_view>

// A pseudo-terminal pair standing for a board on a serial port: the
// program opens the port (the terminal's name), the test writes the
// board's lines into the other end. Raw, so that the lines arrive as
// written; the port end is held open too, so that lines written before the
// program opens it wait there for it. Closing the other end is unplugging
// the board.
class PseudoTerminal {
public:
    PseudoTerminal()
    {
        char name[128] = {};
        termios raw {};
        ::cfmakeraw(&raw);
        if (::openpty(&board_, &port_, name, &raw, nullptr) == 0)
            name_ = name;
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;
    ~PseudoTerminal() { Unplug(); }

    // The port's name, "/dev/pts/7"; empty when none could be made.
    const std::string& Port() const { return name_; }

    // Writes as the board does: false when the other end is gone.
    bool Send(std::string_view bytes) const
    {
        while (!bytes.empty()) {
            const ssize_t put = ::write(board_, bytes.data(), bytes.size());
            if (put <= 0)
                return false;
            bytes.remove_prefix(static_cast<size_t>(put));
        }
        return true;
    }

    void Unplug()
    {
        for (int* end : {&board_, &port_}) {
            if (*end >= 0)
                ::close(*end);
            *end = -1;
        }
    }

private:
    int board_ = -1;
    int port_ = -1;
    std::string name_;
};

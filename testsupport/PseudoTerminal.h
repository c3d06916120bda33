// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "sensor/VirtualPort.h"

// A board on a serial port, for the tests: the program's own pseudo-
// terminal, whose port the program under test opens (its name) while the
// test writes the board's lines into the other end. Lines written before
// the program opens the port wait there (and are thrown away by its open,
// as a real port's old bytes are). Unplug closes both ends.
class PseudoTerminal {
public:
    PseudoTerminal() { port_.Open(); }

    // The port's name, "/dev/pts/7"; empty when none could be made.
    const std::string& Port() const { return port_.Name(); }
    // Writes as the board does: false when the other end is gone.
    bool Send(std::string_view bytes) { return port_.Write(bytes); }
    void Unplug() { port_.Close(); }
    // Reads what the program wrote to the board until `done` holds of it,
    // for a generous minute at most: all of it.
    template <class Done>
    std::string ReceiveUntil(const Done& done)
    {
        std::string received;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        char bytes[256];
        while (!done(received) && std::chrono::steady_clock::now() < deadline) {
            const int64_t got = port_.Read(bytes, sizeof bytes, std::chrono::milliseconds(50));
            if (got < 0)
                break;
            received.append(bytes, static_cast<size_t>(got));
        }
        return received;
    }
    // Waits (up to a generous minute) until the program has taken what
    // waits in the port: read it, or thrown it away as it opened the port.
    bool WaitUntilTaken() { return port_.Drain(std::chrono::minutes(1)); }

private:
    reelwise::VirtualPort port_;
};

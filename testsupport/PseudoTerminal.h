// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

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
    // Waits (up to a generous minute) until the program has taken what
    // waits in the port: read it, or thrown it away as it opened the port.
    bool WaitUntilTaken() { return port_.Drain(std::chrono::minutes(1)); }

private:
    reelwise::VirtualPort port_;
};

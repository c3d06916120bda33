// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>
#include <string>

namespace reelwise {

// An order from the phone page, one text message on its socket, as the
// Tape window's buttons give it:
//   "stop"        the user's stop, whatever runs
//   "zero"        return to zero
//   "goto 3"      wind to the mark whose id is 3
// Anything else is refused with the reason, and nothing is done.
struct PageCommand {
    enum class Kind { Refused, Stop, Zero, GoTo };
    Kind kind = Kind::Refused;
    int32_t markId = 0;    // GoTo's mark
    std::string refusal;   // why a Refused one was not taken
};

// Reads one message: one blank between the word and the id, no other
// spaces, an id of decimal digits within 32 bits; at most 64 bytes.
//   ParsePageCommand("goto 12") -> GoTo 12
//   ParsePageCommand("goto x")  -> Refused, "goto takes a mark's id, a whole number"
PageCommand ParsePageCommand(const std::string& text);

}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>
#include <string>

namespace reelwise {

// What a board that drives the deck says back to the program, a line of
// its own between its counts (docs/sensor-protocol.md, "Driving the deck"):
//   "!ok,12*HH"          -> Ok, seq 12: command 12 is taken
//   "!no,12,value*HH"    -> No, seq 12, why "value": command 12 is not
//   "!halt,silent*HH"    -> Halt, why "silent": the board stopped the deck by itself
// and, from the board's start note, Started: it began anew and let go of
// every output, so that a drive the program had going is over.
struct BoardAnswer {
    enum class Kind { Ok, No, Halt, Started } kind = Kind::Ok;
    uint16_t seq = 0;  // Ok, No: the command's number
    std::string why;   // No: "verb" or "value"; Halt: "silent"; a newer board's word is kept as sent

    bool operator==(const BoardAnswer&) const = default;
};

}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "midi/TimeCode.h"

namespace reelwise::midi {

// A MIDI machine control command the program carries out.
struct MachineCommand {
    enum class Kind { Stop, Play, DeferredPlay, FastForward, Rewind, Locate };
    Kind kind = Kind::Stop;
    TimeCode target;  // Locate's: the time code to go to

    bool operator==(const MachineCommand&) const = default;
};

// Every device's id, to which each device answers.
inline constexpr uint8_t AllDevicesId = 0x7F;

// The commands of one SysEx message, F0 7F <device> 06 <commands> F7, for
// a device whose id is `deviceId` (0 to 7E): those addressed to it or to
// every device (7F). A message may hold several commands, each taken in
// order: single-byte ones (01 to 3F: stop, play, deferred play, fast
// forward, rewind; others are skipped) and those with a count of their
// bytes after them (40 to 77: locate, 44 06 01 hh mm ss ff sf, with the
// rate in hh's bits 5 and 6 as a full frame has it; others skipped by
// their count). Anything malformed (no F0 or F7, a byte above 7F inside, a
// count that runs past the end, a locate to a time code no frame has)
// ends the reading: what came before it is kept; nothing after.
//   ParseMachineControl({F0 7F 7F 06 02 F7}, 0x10) -> {Play}
//   ParseMachineControl({F0 7F 11 06 01 F7}, 0x10) -> {}   (another device's)
std::vector<MachineCommand> ParseMachineControl(const uint8_t* bytes, size_t size, uint8_t deviceId);

// The device id a machine control message is sent to (F0 7F <device> 06
// ... F7), for telling the user of a command another device's id took
// away; none for any other bytes.
//   MachineControlDevice({F0 7F 11 06 01 F7}) -> 0x11
//   MachineControlDevice({F0 7F 11 07 01 F7}) -> none   (a reply)
std::optional<uint8_t> MachineControlDevice(const uint8_t* bytes, size_t size);

// A command in the words the Tape window shows it in:
//   {Stop} -> "stop"    {Locate, 01:00:05:12 at 25} -> "locate 01:00:05:12"
//   {Locate, 00:01:00;02 at 29.97 drop} -> "locate 00:01:00;02"
std::string CommandText(const MachineCommand& command);

// A command's message to a device, as a DAW sends it (for tests and for
// the command line's tools): F0 7F <device> 06 <command> F7.
Message MachineControlMessage(const MachineCommand& command, uint8_t deviceId = AllDevicesId);

}  // namespace reelwise::midi

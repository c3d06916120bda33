// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// Any bytes a MIDI port can bring, read as machine control, as a full frame
// and as quarter frames: no undefined behaviour (the sanitizers watch); a
// locate read is to a time code some frame has, and the command's own
// message reads back as it; a time code read names a frame that reads
// back as the same code.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "midi/MachineControl.h"
#include "midi/TimeCode.h"

namespace {

using namespace reelwise::midi;
using reelwise::fuzz::Check;

void CheckCode(const TimeCode& code)
{
    const std::optional<int64_t> frame = FrameOfCode(code);
    Check(frame.has_value(), "a code read names no frame");
    Check(CodeOfFrame(*frame, code.rate) == code, "a code's frame reads back as another code");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t deviceId = data[0] & 0x7F;
    const uint8_t* bytes = data + 1;
    const size_t count = size - 1;
    for (const MachineCommand& command : ParseMachineControl(bytes, count, deviceId)) {
        if (command.kind == MachineCommand::Kind::Locate)
            CheckCode(command.target);
        const Message message = MachineControlMessage(command, deviceId);
        Check(ParseMachineControl(message.data(), message.size(), deviceId) == std::vector<MachineCommand>{command},
              "a command's message reads back as another");
    }
    if (const std::optional<TimeCode> code = ReadFullFrame(bytes, count)) {
        CheckCode(*code);
        Check(FullFrame(*code) == Message(bytes, bytes + count) || (bytes[2] != 0x7F),
              "a full frame to every device reads back as other bytes");
    }
    QuarterFrameReader reader;
    for (size_t i = 0; i < count; ++i) {
        if (const std::optional<TimeCode> code = reader.Take(bytes[i]))
            CheckCode(*code);
    }
    return 0;
}

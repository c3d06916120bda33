// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// Any bytes a MIDI port can bring, read as machine control (and the id it
// was sent to), as a full frame
// and as quarter frames: no undefined behaviour (the sanitizers watch); a
// locate read is to a time code some frame has, and the command's own
// message reads back as it; a time code read names a frame that reads
// back as the same code. The same bytes as a tape's times fed to the time
// code's sender: whatever they are, its quarter frames come in order 0 to
// 7 between full frames, and every full frame reads back.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "midi/TimeCodeSender.h"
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
    const std::optional<uint8_t> sentTo = MachineControlDevice(bytes, count);
    for (const MachineCommand& command : ParseMachineControl(bytes, count, deviceId)) {
        // A command read was sent to this device or to every one, and the
        // window's words for it are some.
        Check(sentTo == deviceId || sentTo == AllDevicesId, "a command read from a message to another device");
        Check(!CommandText(command).empty(), "a command with no words");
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

    reelwise::fuzz::FuzzInput input(bytes, count);
    TimeCodeSender sender(static_cast<FrameRate>(data[0] & 0x3), input.Take<double>());
    double now = 0;
    int next = 0;
    while (!input.Empty()) {
        const uint8_t how = input.Take<uint8_t>();
        // Mostly small steps of time, now and then any double at all.
        now += (how & 0x80) != 0 ? input.Take<double>() : input.Take<uint8_t>() / 1000.0;
        const std::optional<double> tape =
            (how & 0x40) != 0 ? std::optional<double>(input.Take<double>()) : std::optional<double>();
        // A time that is none or no tape's ends the stream where it is,
        // with nothing sent: the next starts at piece 0.
        const auto usable = [](double seconds) { return std::isfinite(seconds) && std::fabs(seconds) <= 1e9; };
        if (!tape || !usable(*tape) || !usable(now))
            next = 0;
        for (const Message& message : sender.Tick(now, tape, (how & 0x1) != 0)) {
            if (message.size() == 2) {
                Check(message[0] == 0xF1 && (message[1] >> 4) == next, "a quarter frame out of order");
                next = (next + 1) % 8;
            } else {
                const std::optional<TimeCode> code = ReadFullFrame(message.data(), message.size());
                Check(code.has_value(), "a full frame that does not read back");
                next = 0;
            }
        }
    }
    return 0;
}

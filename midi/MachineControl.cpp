// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "midi/MachineControl.h"

namespace reelwise::midi {
namespace {

// Reads MIDI machine control messages into commands, and builds such messages and the commands'
// display text. ParseMachineControl checks the frame and the device, then walks the bytes between
// the header and the F7 with one position, which moves by one for a single-byte command and by the
// count plus two for a counted one. SimpleKind and CodeOf are the two directions of the same code
// table; locate is handled apart because it carries a time code.
constexpr uint8_t SysExStart = 0xF0;
constexpr uint8_t SysExEnd = 0xF7;
constexpr uint8_t RealTimeUniversal = 0x7F;
constexpr uint8_t MachineControlCommand = 0x06;
constexpr uint8_t HighestDataByte = 0x7F;
constexpr size_t HeaderSize = 4;  // F0 7F <device> 06

constexpr uint8_t StopCode = 0x01;
constexpr uint8_t PlayCode = 0x02;
constexpr uint8_t DeferredPlayCode = 0x03;
constexpr uint8_t FastForwardCode = 0x04;
constexpr uint8_t RewindCode = 0x05;
constexpr uint8_t LocateCode = 0x44;
// Commands 40 to 77 are followed by the count of their bytes.
constexpr uint8_t FirstCountedCode = 0x40;
constexpr uint8_t LastCountedCode = 0x77;
// Locate's form that carries its target: count 6, "target" 01, then
// hh mm ss ff and subframes.
constexpr uint8_t LocateCount = 6;
constexpr uint8_t LocateTarget = 0x01;
constexpr int RateShift = 5;
// The standard time's flag bits above each field (colour frame, sign,
// final byte), which say nothing about where to go.
constexpr uint8_t HoursMask = 0x1F;
constexpr uint8_t MinutesMask = 0x3F;
constexpr uint8_t SecondsMask = 0x3F;
constexpr uint8_t FramesMask = 0x1F;

std::optional<MachineCommand::Kind> SimpleKind(uint8_t code)
{
    switch (code) {
    case StopCode:
        return MachineCommand::Kind::Stop;
    case PlayCode:
        return MachineCommand::Kind::Play;
    case DeferredPlayCode:
        return MachineCommand::Kind::DeferredPlay;
    case FastForwardCode:
        return MachineCommand::Kind::FastForward;
    case RewindCode:
        return MachineCommand::Kind::Rewind;
    default:
        return std::nullopt;
    }
}

uint8_t CodeOf(MachineCommand::Kind kind)
{
    // There is no default: Locate breaks out to the last return, and so would a Kind added without
    // its own case, which would then be sent as locate.
    switch (kind) {
    case MachineCommand::Kind::Stop:
        return StopCode;
    case MachineCommand::Kind::Play:
        return PlayCode;
    case MachineCommand::Kind::DeferredPlay:
        return DeferredPlayCode;
    case MachineCommand::Kind::FastForward:
        return FastForwardCode;
    case MachineCommand::Kind::Rewind:
        return RewindCode;
    case MachineCommand::Kind::Locate:
        break;
    }
    return LocateCode;
}

}  // namespace

// Asks for at least six bytes, one more than ParseMachineControl, which accepts a message without
// commands and returns an empty list for it.
std::optional<uint8_t> MachineControlDevice(const uint8_t* bytes, size_t size)
{
    // The header, a command byte at least, and the F7.
    if (bytes == nullptr || size < HeaderSize + 2 || bytes[0] != SysExStart || bytes[size - 1] != SysExEnd ||
        bytes[1] != RealTimeUniversal || bytes[2] > HighestDataByte || bytes[3] != MachineControlCommand)
        return std::nullopt;
    return bytes[2];
}

std::string CommandText(const MachineCommand& command)
{
    switch (command.kind) {
    case MachineCommand::Kind::Stop:
        return "stop";
    case MachineCommand::Kind::Play:
        return "play";
    case MachineCommand::Kind::DeferredPlay:
        return "deferred play";
    case MachineCommand::Kind::FastForward:
        return "fast forward";
    case MachineCommand::Kind::Rewind:
        return "rewind";
    case MachineCommand::Kind::Locate:
        break;
    }
    return "locate " + TimeCodeText(command.target);
}

std::vector<MachineCommand> ParseMachineControl(const uint8_t* bytes, size_t size, uint8_t deviceId)
{
    std::vector<MachineCommand> commands;
    if (bytes == nullptr || size < HeaderSize + 1 || bytes[0] != SysExStart || bytes[size - 1] != SysExEnd ||
        bytes[1] != RealTimeUniversal || bytes[3] != MachineControlCommand)
        return commands;
    const uint8_t device = bytes[2];
    if (device != AllDevicesId && device != deviceId)
        return commands;
    const size_t end = size - 1;  // the F7
    size_t at = HeaderSize;
    while (at < end) {
        const uint8_t code = bytes[at];
        if (code > HighestDataByte || code == 0)
            break;
        if (code < FirstCountedCode) {
            if (const std::optional<MachineCommand::Kind> kind = SimpleKind(code))
                commands.push_back({*kind, {}});
            ++at;
            continue;
        }
        // A counted command needs its count byte before the F7. Passing this test also means that
        // first is at most end, so end - first below cannot wrap.
        if (code > LastCountedCode || at + 1 >= end)
            break;
        const size_t count = bytes[at + 1];
        const size_t first = at + 2;
        if (count > HighestDataByte || count > end - first)
            break;
        // The whole block is checked before any of it is used, so a locate with a high byte inside
        // adds no command, and a counted command that would be skipped ends the reading too.
        bool clean = true;
        for (size_t i = first; i < first + count; ++i)
            clean = clean && bytes[i] <= HighestDataByte;
        if (!clean)
            break;
        if (code == LocateCode) {
            if (count != LocateCount || bytes[first] != LocateTarget)
                break;
            TimeCode target;
            // The top bits of the hours byte hold the rate and the low five the hour: 21 hex gives
            // rate 1 and hour 1.
            target.rate = static_cast<FrameRate>(bytes[first + 1] >> RateShift & 0x3);
            target.hours = bytes[first + 1] & HoursMask;
            target.minutes = bytes[first + 2] & MinutesMask;
            target.seconds = bytes[first + 3] & SecondsMask;
            target.frames = bytes[first + 4] & FramesMask;
            // The masks still let through values such as 63 seconds, so the code as a whole has to
            // name a frame before it is kept.
            if (!FrameOfCode(target))
                break;
            commands.push_back({MachineCommand::Kind::Locate, target});
        }
        // For a locate right after the header, at is 4, first is 6 and count is 6, so at becomes
        // 12, which is the F7's place if nothing follows.
        at = first + count;
    }
    return commands;
}

Message MachineControlMessage(const MachineCommand& command, uint8_t deviceId)
{
    // The mask keeps the device id a data byte: 90 hex would go out as 10 hex.
    Message message{SysExStart, RealTimeUniversal, static_cast<uint8_t>(deviceId & HighestDataByte),
                    MachineControlCommand, CodeOf(command.kind)};
    if (command.kind == MachineCommand::Kind::Locate) {
        const TimeCode& target = command.target;
        const Message full = FullFrame(target);  // its hh mm ss ff are locate's
        message.push_back(LocateCount);
        message.push_back(LocateTarget);
        // Copies elements 5 to 8, the end being exclusive. With the target byte before them and
        // the subframes after, they make up the six bytes that LocateCount announces, so these
        // lines must change together.
        message.insert(message.end(), full.begin() + 5, full.begin() + 9);
        message.push_back(0);  // subframes
    }
    message.push_back(SysExEnd);
    return message;
}

}  // namespace reelwise::midi

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "midi/TimeCode.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace reelwise::midi {
namespace {

// Turns time codes into frame counts and seconds and back, and writes and reads them as MIDI
// messages. The frame count from 00:00:00:00 is the common ground: CodeOfFrame and FrameOfCode
// undo each other within one day, and both message readers pass their result through FrameOfCode,
// so a code that no frame has is refused by one rule. The writers make no such check and only mask
// the fields to their bits.
constexpr int64_t SecondsPerDay = 24 * 3600;
// Drop frame: a minute has 30 * 60 - 2 frames, ten minutes 9 * 1798 + 1800.
constexpr int64_t DropFramesPerMinute = 1798;
constexpr int64_t DropFramesPerTenMinutes = 17982;
constexpr int64_t DroppedPerMinute = 2;
constexpr int64_t DroppedPerTenMinutes = 18;
// A time further off than this is no tape's: it reads as none rather than
// lose the frame's precision in the double.
constexpr double LongestSeconds = 1e9;

constexpr uint8_t QuarterFrameStatus = 0xF1;
constexpr uint8_t SysExStart = 0xF0;
constexpr uint8_t SysExEnd = 0xF7;
constexpr uint8_t RealTimeUniversal = 0x7F;
constexpr uint8_t AllDevices = 0x7F;
constexpr uint8_t TimeCodeSubId = 0x01;
constexpr uint8_t FullFrameSubId = 0x01;
constexpr size_t FullFrameSize = 10;
constexpr int RateShift = 5;
constexpr uint8_t HoursMask = 0x1F;

// The % operator takes the sign of the dividend, so a negative remainder needs the day added: at
// 25 frames, -1 stays -1 and becomes 2159999.
int64_t Wrapped(int64_t frame, FrameRate rate)
{
    const int64_t day = FramesPerDay(rate);
    const int64_t left = frame % day;
    return left < 0 ? left + day : left;
}

}  // namespace

int FramesPerSecond(FrameRate rate)
{
    switch (rate) {
    case FrameRate::Fps24:
        return 24;
    case FrameRate::Fps25:
        return 25;
    case FrameRate::Fps2997Drop:
    case FrameRate::Fps30:
        break;
    }
    return 30;
}

double FrameSeconds(FrameRate rate)
{
    if (rate == FrameRate::Fps2997Drop)
        return 1001.0 / 30000.0;
    return 1.0 / FramesPerSecond(rate);
}

int64_t FramesPerDay(FrameRate rate)
{
    // The dropped numbers repeat every ten minutes, and a day holds 144 such spans whole, so the
    // count is exact: 144 * 17982 = 2589408.
    if (rate == FrameRate::Fps2997Drop)
        return SecondsPerDay / 600 * DropFramesPerTenMinutes;
    return SecondsPerDay * FramesPerSecond(rate);
}

const char* RateName(FrameRate rate)
{
    switch (rate) {
    case FrameRate::Fps24:
        return "24";
    case FrameRate::Fps25:
        return "25";
    case FrameRate::Fps2997Drop:
        return "29.97 drop";
    case FrameRate::Fps30:
        break;
    }
    return "30";
}

std::optional<FrameRate> RateNamed(const char* text)
{
    for (int code = 0; code < FrameRateCount; ++code) {
        const auto rate = static_cast<FrameRate>(code);
        if (text != nullptr && std::strcmp(text, RateName(rate)) == 0)
            return rate;
    }
    return std::nullopt;
}

TimeCode CodeOfFrame(int64_t frame, FrameRate rate)
{
    int64_t number = Wrapped(frame, rate);
    if (rate == FrameRate::Fps2997Drop) {
        // The numbers the frame's minutes dropped put back: two each minute
        // past the first of its ten.
        const int64_t tens = number / DropFramesPerTenMinutes;
        const int64_t rest = number % DropFramesPerTenMinutes;
        number += DroppedPerTenMinutes * tens;
        // The first minute of the ten has two frames more than the others, so two come off before
        // the division: rest 1799 gives 1797 / 1798 = 0, while rest 1800 gives 1 and the number
        // 1802, which reads 00:01:00;02.
        if (rest >= DroppedPerMinute)
            number += DroppedPerMinute * ((rest - DroppedPerMinute) / DropFramesPerMinute);
    }
    const int64_t fps = FramesPerSecond(rate);
    TimeCode code;
    code.rate = rate;
    code.frames = static_cast<int>(number % fps);
    const int64_t seconds = number / fps;
    code.seconds = static_cast<int>(seconds % 60);
    code.minutes = static_cast<int>(seconds / 60 % 60);
    code.hours = static_cast<int>(seconds / 3600);
    return code;
}

std::string TimeCodeText(const TimeCode& code)
{
    // Room for four fields of any int, should a code out of range be written.
    char text[64];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d%c%02d", code.hours, code.minutes, code.seconds,
                  code.rate == FrameRate::Fps2997Drop ? ';' : ':', code.frames);
    return text;
}

std::optional<int64_t> FrameOfCode(const TimeCode& code)
{
    const int fps = FramesPerSecond(code.rate);
    // The rate is tested too, since a cast can give it a value outside the enum, which
    // FramesPerSecond would take as 30.
    if (static_cast<uint8_t>(code.rate) >= FrameRateCount || code.hours < 0 || code.hours >= 24 ||
        code.minutes < 0 || code.minutes >= 60 || code.seconds < 0 || code.seconds >= 60 || code.frames < 0 ||
        code.frames >= fps)
        return std::nullopt;
    const int64_t minutes = int64_t{code.hours} * 60 + code.minutes;
    int64_t frame = (minutes * 60 + code.seconds) * fps + code.frames;
    if (code.rate == FrameRate::Fps2997Drop) {
        if (code.seconds == 0 && code.frames < DroppedPerMinute && code.minutes % 10 != 0)
            return std::nullopt;  // a dropped number
        // Two numbers are missing for each minute passed except every tenth: 01:00:00;00 is number
        // 108000, less 2 * (60 - 6), so frame 107892.
        frame -= DroppedPerMinute * (minutes - minutes / 10);
    }
    return frame;
}

std::optional<int64_t> FrameAt(double seconds, FrameRate rate)
{
    if (!std::isfinite(seconds) || std::fabs(seconds) > LongestSeconds)
        return std::nullopt;
    // Below 10^9 s * 30 frames a second: exact in an int64_t.
    return Wrapped(static_cast<int64_t>(std::floor(seconds / FrameSeconds(rate))), rate);
}

std::optional<double> SecondsOfCode(const TimeCode& code)
{
    const std::optional<int64_t> frame = FrameOfCode(code);
    if (!frame)
        return std::nullopt;
    return static_cast<double>(*frame) * FrameSeconds(code.rate);
}

Message QuarterFrame(const TimeCode& code, int piece)
{
    const int rate = static_cast<int>(code.rate);
    int nibble = 0;
    switch (piece) {
    case 0:
        nibble = code.frames & 0xF;
        break;
    case 1:
        nibble = code.frames >> 4 & 0x1;
        break;
    case 2:
        nibble = code.seconds & 0xF;
        break;
    case 3:
        nibble = code.seconds >> 4 & 0x3;
        break;
    case 4:
        nibble = code.minutes & 0xF;
        break;
    case 5:
        nibble = code.minutes >> 4 & 0x3;
        break;
    case 6:
        nibble = code.hours & 0xF;
        break;
    default:
        // A piece outside 0 to 6 goes out as 7, which keeps the data byte below 0x80. Rate 3 at
        // hour 17 gives 1 | 6 = 7, so the byte is 0x77.
        piece = 7;
        nibble = (code.hours >> 4 & 0x1) | (rate & 0x3) << 1;
        break;
    }
    return {QuarterFrameStatus, static_cast<uint8_t>(piece << 4 | nibble)};
}

Message FullFrame(const TimeCode& code)
{
    // The masks keep each data byte below 0x80, as MIDI demands inside a system exclusive message;
    // a field too large for its bits is cut, not refused.
    const int rate = static_cast<int>(code.rate) & 0x3;
    return {SysExStart,
            RealTimeUniversal,
            AllDevices,
            TimeCodeSubId,
            FullFrameSubId,
            static_cast<uint8_t>(rate << RateShift | (code.hours & HoursMask)),
            static_cast<uint8_t>(code.minutes & 0x3F),
            static_cast<uint8_t>(code.seconds & 0x3F),
            static_cast<uint8_t>(code.frames & 0x1F),
            SysExEnd};
}

std::optional<TimeCode> ReadFullFrame(const uint8_t* bytes, size_t size)
{
    // The size is tested before any byte is read. The device byte, bytes[2], is not compared, so a
    // message to one device is taken like one to all.
    if (bytes == nullptr || size != FullFrameSize || bytes[0] != SysExStart || bytes[1] != RealTimeUniversal ||
        bytes[3] != TimeCodeSubId || bytes[4] != FullFrameSubId || bytes[9] != SysExEnd)
        return std::nullopt;
    for (size_t i = 1; i + 1 < size; ++i) {
        if (bytes[i] > 0x7F)
            return std::nullopt;
    }
    TimeCode code;
    code.rate = static_cast<FrameRate>(bytes[5] >> RateShift & 0x3);
    code.hours = bytes[5] & HoursMask;
    code.minutes = bytes[6];
    code.seconds = bytes[7];
    code.frames = bytes[8];
    if (!FrameOfCode(code))
        return std::nullopt;
    return code;
}

std::optional<TimeCode> QuarterFrameReader::Take(uint8_t data)
{
    const int piece = data >> 4 & 0x7;
    // Piece 0 is taken at any point and begins a new code. With next_ at -1 no other piece
    // matches, so the rest of a broken run is skipped.
    if (data > 0x7F || (piece != next_ && piece != 0)) {
        next_ = -1;
        return std::nullopt;
    }
    nibbles_[static_cast<size_t>(piece)] = data & 0xF;
    next_ = piece + 1;
    if (piece != 7)
        return std::nullopt;
    // Set back before the code is checked, so that a refused code also leaves the reader waiting
    // for a piece 0. All eight nibbles were written in this run, so none is left from an earlier
    // code.
    next_ = -1;
    TimeCode code;
    code.frames = nibbles_[0] | (nibbles_[1] & 0x1) << 4;
    code.seconds = nibbles_[2] | (nibbles_[3] & 0x3) << 4;
    code.minutes = nibbles_[4] | (nibbles_[5] & 0x3) << 4;
    code.hours = nibbles_[6] | (nibbles_[7] & 0x1) << 4;
    code.rate = static_cast<FrameRate>(nibbles_[7] >> 1 & 0x3);
    if (!FrameOfCode(code))
        return std::nullopt;
    return code;
}

}  // namespace reelwise::midi

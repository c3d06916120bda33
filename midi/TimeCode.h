// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace reelwise::midi {

// MIDI time code's four rates, by the code its messages carry in the hours'
// byte (bits 5 and 6).
enum class FrameRate : uint8_t {
    Fps24 = 0,
    Fps25 = 1,
    Fps2997Drop = 2,  // 30000/1001 frames a second, numbered with drop frames
    Fps30 = 3,
};
inline constexpr int FrameRateCount = 4;

// The frame numbers a second has (30 for both 30-frame rates).
int FramesPerSecond(FrameRate rate);
// The length of one frame, seconds: 1/24, 1/25, 1001/30000, 1/30.
double FrameSeconds(FrameRate rate);
// The frames in the 24 hours the time code runs through before it starts
// again at 00:00:00:00: 2073600, 2160000, 2589408 (drop frame), 2592000.
int64_t FramesPerDay(FrameRate rate);
// "24", "25", "29.97 drop", "30"; and back, none for any other text.
const char* RateName(FrameRate rate);
std::optional<FrameRate> RateNamed(const char* text);

// A time code as it is written: hours, minutes, seconds, frame number.
struct TimeCode {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int frames = 0;
    FrameRate rate = FrameRate::Fps25;

    bool operator==(const TimeCode&) const = default;
};

// The time code of the frame that many frames after 00:00:00:00, taken
// round the day (a negative count reads from the day's end back). Drop
// frame leaves out the numbers 0 and 1 at the start of each minute except
// every tenth, so that its numbers keep to the clock:
//   CodeOfFrame(1800, Fps2997Drop)  -> 00:01:00;02
//   CodeOfFrame(17982, Fps2997Drop) -> 00:10:00;00
//   CodeOfFrame(-1, Fps25)          -> 23:59:59:24
TimeCode CodeOfFrame(int64_t frame, FrameRate rate);
// A code as a tape machine's display writes it, drop frame with a
// semicolon before its frames:
//   {1, 0, 5, 12, Fps25} -> "01:00:05:12"   {0, 1, 0, 2, Fps2997Drop} -> "00:01:00;02"
std::string TimeCodeText(const TimeCode& code);
// The frame a time code names, counted from 00:00:00:00; none for a code
// that no frame has (a field out of range, a dropped number).
std::optional<int64_t> FrameOfCode(const TimeCode& code);
// The frame under a time in seconds from 00:00:00:00 (the frame that began
// last), round the day as CodeOfFrame takes it; none for a time that is no
// finite number or is more than 10^9 s off.
//   FrameAt(1.0, Fps25) -> 25    FrameAt(-0.01, Fps25) -> 2159999
std::optional<int64_t> FrameAt(double seconds, FrameRate rate);
// The time in seconds at which a code's frame begins; none as FrameOfCode.
std::optional<double> SecondsOfCode(const TimeCode& code);

// One message's bytes.
using Message = std::vector<uint8_t>;

// The quarter-frame message `piece` (0 to 7) of a code: F1, then the piece
// in the high nibble and its four bits in the low: frames' low and high
// bits, seconds', minutes', hours' with the rate code in piece 7.
//   QuarterFrame({1, 2, 3, 4, Fps25}, 7) -> F1 72   (rate 1 << 1, hour bit 4 clear)
Message QuarterFrame(const TimeCode& code, int piece);
// The full-frame message of a code, to every device:
//   F0 7F 7F 01 01 hh mm ss ff F7, hh = rate code << 5 | hours.
Message FullFrame(const TimeCode& code);
// A full-frame message read back; none for any other bytes.
std::optional<TimeCode> ReadFullFrame(const uint8_t* bytes, size_t size);

// Reads quarter-frame data bytes (the byte after F1) back into time codes,
// as a receiver does: a code is whole once its eight pieces came in order
// 0 to 7; a piece out of order starts over at the next piece 0.
class QuarterFrameReader {
public:
    // The code the pieces since the last piece 0 make, at piece 7; none
    // before it or for a code no frame has.
    std::optional<TimeCode> Take(uint8_t data);

private:
    std::array<uint8_t, 8> nibbles_{};
    int next_ = -1;  // the piece awaited; -1: a piece 0
};

}  // namespace reelwise::midi

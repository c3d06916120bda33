// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "sensor/BoardAnswer.h"

namespace reelwise {

// One line of a roller sensor's output, as docs/sensor-protocol.md defines
// it, without its line end: the board's count (a signed decimal, blanks
// around it allowed, with an optional checksum "*HH", the XOR of every byte
// before the "*"), a note for a person ("#" first), the board's start note
// ("# reelwise" and its name: its count begins anew), a blank line (taken
// as a note: nothing), or anything else, which is skipped.
//   "1234" -> count 1234       " -17 " -> count -17      "1234*04" -> count 1234
//   "# alive" -> note          "# reelwise counter 1.0" -> start
// A count may carry the board's time after a comma, in microseconds of a
// 32-bit register that wraps (0 to 4294967295, no sign), as the checksum
// covers it:
//   "1234,5000000" -> count 1234 at 5000000 us     "1234, 7 " -> at 7 us
//   "1234,-1" -> skipped       "1234,4294967296" -> skipped    "1234," -> skipped
//   "1234*05" -> skipped       "+-5" -> skipped          "hello" -> skipped
// After the time may come the turns of the supply reel (the left one) that
// the board has counted, a pulse a turn, in a 32-bit register that wraps
// (0 to 4294967295); a board with no reel sensor sends no third field:
//   "1234,5000000,17" -> count 1234 at 5000000 us, reel turn 17
//   "1234,5000000,-1" -> skipped     "1234,,17" -> skipped   "1234,5,6,7" -> skipped
// A board that drives the deck answers its commands in lines that begin
// with "!", their checksum required (the "!" is summed too): "!ok,SEQ",
// "!no,SEQ,WHY" and "!halt,WHY", SEQ 0 to 65535 and WHY a word of letters,
// digits, "-" or "_". One without its checksum, with a wrong one, or with
// any other shape is skipped:
//   "!ok,7*3E" -> answer Ok 7      "!no,7,value*7C" -> answer No 7 "value"
//   "!halt,silent*15" -> answer Halt "silent"
//   "!ok,7" -> skipped    "!ok,7*3F" -> skipped    "!ok,65536*.." -> skipped (whatever its sum)
struct SensorLine {
    enum class Kind { Count, Note, Start, Answer, Skipped } kind = Kind::Skipped;
    int64_t count = 0;  // Count: the board's count, any 64-bit value
    std::optional<uint32_t> boardMicroseconds = std::nullopt;  // Count: the board's time, where it sent one
    std::optional<uint32_t> reelTurns = std::nullopt;          // Count: the supply reel's turns, where it sent them
    BoardAnswer answer = {};                                   // Answer: what the board answered
};
SensorLine ParseSensorLine(std::string_view line);

// Cuts a port's bytes into lines. A line ends at LF, at CR LF, or at a CR
// alone (some boards end their lines so); the line handed on is without its
// end. A line longer than MaxLineBytes (its end not counted) is skipped
// whole without being kept, so that no input makes it hold more.
class SensorLineSplitter {
public:
    static constexpr size_t MaxLineBytes = 80;
    using LineHandler = std::function<void(std::string_view line)>;  // called for each whole line
    using LongLineHandler = std::function<void()>;                     // called for each line too long

    SensorLineSplitter(LineHandler onLine, LongLineHandler onLongLine);

    void Feed(std::string_view bytes);
    // A new connection: a line cut by the end of the last one goes, and so
    // does whatever comes before the new connection's first line end, which
    // may be the end of a line begun before the port was opened.
    void Restart();

private:
    LineHandler onLine_;
    LongLineHandler onLongLine_;
    std::string partial_;
    bool tooLong_ = false;
    bool afterCr_ = false;   // the last byte was a CR: an LF now ends nothing more
    bool dropping_ = false;  // until the first line end of a new connection
};

}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace reelwise {

// One line of a roller sensor's output, as docs/sensor-protocol.md defines
// it: the board's count (a signed decimal, blanks around it allowed, with
// an optional checksum "*HH"), a note for a person ("#" first), or
// anything else, which is skipped.
//   "1234" -> count 1234       " -17 " -> count -17      "1234*04" -> count 1234
//   "# board uno" -> note      "1234*05" -> skipped      "hello" -> skipped
struct SensorLine {
    enum class Kind { Count, Note, Skipped } kind = Kind::Skipped;
    int64_t count = 0;  // Count: the board's count, any 64-bit value
};
SensorLine ParseSensorLine(std::string_view line);

// Cuts a port's bytes into lines, ended by LF (a CR before it is part of the
// end). A line longer than MaxLineBytes is skipped whole without being kept,
// so that no input makes it hold more.
class SensorLineSplitter {
public:
    static constexpr size_t MaxLineBytes = 80;
    using LineHandler = std::function<void(std::string_view line)>;  // called for each whole line
    using LongLineHandler = std::function<void()>;                     // called for each line too long

    SensorLineSplitter(LineHandler onLine, LongLineHandler onLongLine);

    void Feed(std::string_view bytes);
    // A new connection: a line cut by the end of the last one goes.
    void Restart();

private:
    LineHandler onLine_;
    LongLineHandler onLongLine_;
    std::string partial_;
    bool tooLong_ = false;
};

}  // namespace reelwise

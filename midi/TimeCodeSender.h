// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "midi/TimeCode.h"

namespace reelwise::midi {

// The time code that follows the tape: quarter frames while it plays near
// its nominal speed, a full frame where it stops, jumps or is wound. Fed
// the tape's time as the counter shows it (seconds from the counter's
// zero) whenever asked; Qt-free and clock-free: every time is handed in,
// seconds of one steady clock.
//
// The count is the truth. Between two counts (some 31 ms apart at
// 19.05 cm/s) the tape's time is the last count's carried on at the
// nominal speed, from the moment that count came. The quarter frames go
// in cycles of eight over two frames, each cycle one latched code, pieces
// 0 to 7 in order; each cycle is latched anew from the latest count, and
// starts when the tape's time, so carried on, reaches its frame's start:
// a tape that runs fast or slow moves the cycles with it, and no error
// outlives a cycle.
//
// A tape that stands is told again, a full frame of where it stands every
// StandingRepeat: a DAW that connects later, or missed the stop, hears
// where the tape is without waiting for it to move.
//
// Time code = the tape's time + the offset, taken round the 24 hours the
// code has: a time before the offset's zero reads from 23:59:59 back, as
// a tape machine's code does before 00:00:00:00, and one past 24 h from
// 00:00:00:00 on.
class TimeCodeSender {
public:
    explicit TimeCodeSender(FrameRate rate = FrameRate::Fps25, double offsetSeconds = 0);

    // Another rate or offset: the stream starts over, and the next call
    // sends a full frame.
    void Configure(FrameRate rate, double offsetSeconds);
    FrameRate Rate() const { return rate_; }
    double OffsetSeconds() const { return offset_; }

    // The messages due by `now`, in their order, for the tape at `now`:
    // its time (none where the counter has none, a speed of 0) and whether
    // it plays near its nominal speed. Call it when the tape's count
    // changes and at least every few milliseconds besides (a quarter frame
    // is due every 8.3 to 10.4 ms).
    std::vector<Message> Tick(double now, std::optional<double> tapeSeconds, bool playing);

    // A jump: the tape's time this far (seconds) off the time carried on
    // while it plays, a locate or a typed count; a full frame tells it.
    static constexpr double JumpSeconds = 0.5;
    // While the tape is wound or moved other than playing, a full frame at
    // most this often (seconds), and one where it comes to rest.
    static constexpr double FullFrameGap = 0.1;
    // While it is not played, the last full frame again once this long
    // (seconds) has passed without one. A second: a DAW that connects
    // finds the tape before its user looks for it, and 10 bytes a second
    // are nothing on any port (a MIDI cable carries 3125). The same place
    // told again moves no DAW; a new place is told at once, by the rules
    // above, not held back to the next repeat.
    static constexpr double StandingRepeat = 1.0;

private:
    // The tape's time code (seconds, offset added, not yet round the day)
    // carried on from the last count to `at`.
    double CodeSecondsAt(double at) const;
    // When the code carried on reaches the start of a frame (unwrapped
    // frame number from the offset's zero).
    double WhenFrameStarts(int64_t frame) const;
    void SendFullFrame(double now, double codeSeconds, std::vector<Message>& out);
    void Restart();

    FrameRate rate_;
    double offset_;
    double frame_;  // seconds

    // The last count: the tape's time as it came, and when.
    std::optional<double> anchorTape_;
    double anchorAt_ = 0;

    bool streaming_ = false;
    int64_t cycleFrame_ = 0;  // unwrapped frame of the cycle's piece 0
    double cycleAt_ = 0;      // when its piece 0 goes
    int piece_ = 0;           // the next piece to send
    TimeCode latched_;

    std::optional<int64_t> lastFull_;  // the frame the last full frame told
    double lastFullAt_ = 0;            // when it went, a repeat or not
    double lastMoveAt_ = 0;            // when the last one that told a new place went: the gap's start
};

}  // namespace reelwise::midi

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "midi/TimeCodeSender.h"

#include <cmath>

namespace reelwise::midi {
namespace {

constexpr int PiecesPerCycle = 8;
constexpr int FramesPerCycle = 2;
constexpr double PiecesPerFrame = 4;
// A tape time beyond this is no tape's (FrameAt's bound): no code for it.
constexpr double LongestSeconds = 1e9;

}  // namespace

TimeCodeSender::TimeCodeSender(FrameRate rate, double offsetSeconds)
    : rate_(rate), offset_(0), frame_(FrameSeconds(rate))
{
    Configure(rate, offsetSeconds);
}

void TimeCodeSender::Configure(FrameRate rate, double offsetSeconds)
{
    rate_ = rate;
    offset_ = std::isfinite(offsetSeconds) && std::fabs(offsetSeconds) <= LongestSeconds ? offsetSeconds : 0;
    frame_ = FrameSeconds(rate);
    Restart();
    lastFull_.reset();
}

void TimeCodeSender::Restart()
{
    streaming_ = false;
    piece_ = 0;
}

double TimeCodeSender::CodeSecondsAt(double at) const
{
    return *anchorTape_ + offset_ + (at - anchorAt_);
}

double TimeCodeSender::WhenFrameStarts(int64_t frame) const
{
    return anchorAt_ + (static_cast<double>(frame) * frame_ - (*anchorTape_ + offset_));
}

void TimeCodeSender::SendFullFrame(double now, double codeSeconds, std::vector<Message>& out)
{
    const std::optional<int64_t> frame = FrameAt(codeSeconds, rate_);
    if (!frame)
        return;
    out.push_back(FullFrame(CodeOfFrame(*frame, rate_)));
    if (frame != lastFull_)
        lastMoveAt_ = now;
    lastFull_ = frame;
    lastFullAt_ = now;
}

std::vector<Message> TimeCodeSender::Tick(double now, std::optional<double> tapeSeconds, bool playing)
{
    std::vector<Message> out;
    // Both times within 10^9 s: the frame numbers worked from them fit an
    // int64_t with room to spare.
    if (!tapeSeconds || !std::isfinite(*tapeSeconds) || std::fabs(*tapeSeconds) > LongestSeconds ||
        !std::isfinite(now) || std::fabs(now) > LongestSeconds) {
        anchorTape_.reset();
        Restart();
        return out;
    }
    if (!playing) {
        anchorTape_ = tapeSeconds;
        anchorAt_ = now;
        const double code = *tapeSeconds + offset_;
        if (streaming_) {
            Restart();  // the stop, told at once
            SendFullFrame(now, code, out);
        } else if (FrameAt(code, rate_) != lastFull_) {
            // A new place; the gap counted from the last new place, so
            // that a repeat just sent does not hold back a locate's.
            if (!lastFull_ || now - lastMoveAt_ >= FullFrameGap)
                SendFullFrame(now, code, out);
        } else if (now - lastFullAt_ >= StandingRepeat) {
            SendFullFrame(now, code, out);
        }
        return out;
    }

    // A new count moves the anchor; one that lies far off the time carried
    // on is a jump, told by a full frame, and the stream starts over there.
    // A stream that starts takes the tape's time as it is now.
    if (!streaming_ || !anchorTape_ || *anchorTape_ != *tapeSeconds) {
        const bool jumped =
            streaming_ && anchorTape_ && std::fabs(CodeSecondsAt(now) - (*tapeSeconds + offset_)) > JumpSeconds;
        anchorTape_ = tapeSeconds;
        anchorAt_ = now;
        if (jumped) {
            Restart();
            SendFullFrame(now, *tapeSeconds + offset_, out);
        }
    }
    if (!streaming_) {
        // The first cycle at the next frame's start.
        streaming_ = true;
        piece_ = 0;
        cycleFrame_ = static_cast<int64_t>(std::floor(CodeSecondsAt(now) / frame_)) + 1;
    }
    for (;;) {
        if (piece_ == 0) {
            // Latched anew from the latest count: the cycle starts as the
            // tape's time reaches its frame. One that fell more than a
            // frame behind (a tape that ran fast, a program held up)
            // starts now, at the frame the tape is in.
            cycleAt_ = WhenFrameStarts(cycleFrame_);
            if (cycleAt_ > now)
                break;
            if (now - cycleAt_ > frame_) {
                cycleFrame_ = static_cast<int64_t>(std::floor(CodeSecondsAt(now) / frame_));
                cycleAt_ = now;
            }
            latched_ = CodeOfFrame(cycleFrame_, rate_);
        }
        if (cycleAt_ + piece_ * frame_ / PiecesPerFrame > now)
            break;
        out.push_back(QuarterFrame(latched_, piece_));
        if (++piece_ == PiecesPerCycle) {
            piece_ = 0;
            cycleFrame_ += FramesPerCycle;
        }
    }
    return out;
}

}  // namespace reelwise::midi

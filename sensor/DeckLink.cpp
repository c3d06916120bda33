// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "sensor/DeckLink.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace reelwise {
namespace {

constexpr double MillisecondsPerSecond = 1000;
// Two times within a microsecond are one: a time is a difference of
// doubles, and 0.6 - 0.4 falls short of 0.2 by a rounding.
constexpr double SlackSeconds = 1e-6;

std::string_view VerbOf(DeckKey key)
{
    switch (key) {
    case DeckKey::Stop:
        return "stop";
    case DeckKey::Play:
        return "play";
    case DeckKey::Pause:
        return "pause";
    case DeckKey::WindForward:
        return "fwd";
    case DeckKey::WindBack:
        return "back";
    }
    return "stop";
}

// The verb of a command's body: "fwd" of "fwd,80".
std::string_view VerbOf(std::string_view body)
{
    return body.substr(0, body.find(','));
}

// The deck's wiring as the board takes it: "deck,PULSE,LOW,HELD".
std::string WiringBody(const DeckProfile& profile)
{
    return "deck," + std::to_string(profile.pulseMs) + "," + (profile.activeLow ? "1" : "0") + "," +
           (profile.held ? "1" : "0");
}

// Whether a command presses a key (a stop makes one still waiting moot).
bool IsKey(std::string_view body)
{
    const std::string_view verb = VerbOf(body);
    return verb != "deck" && verb != "free";
}

std::string Quoted(std::string_view body)
{
    return "\"" + std::string(body) + "\"";
}

}  // namespace

bool DeckLink::Configure(const DeckProfile& profile)
{
    if (profile.pulseMs < DeckProfile::MinPulseMs || profile.pulseMs > DeckProfile::MaxPulseMs) {
        message_ = "A key's press of " + std::to_string(profile.pulseMs) + " ms is outside what the board takes (" +
                   std::to_string(DeckProfile::MinPulseMs) + " to " + std::to_string(DeckProfile::MaxPulseMs) +
                   " ms); the deck's wiring stays as it was.";
        return false;
    }
    profile_ = profile;
    if (Driving())
        queue_.push_back(WiringBody(profile));
    return true;
}

bool DeckLink::Press(DeckKey key, double seconds, double /*now*/)
{
    std::string body(VerbOf(key));
    // Stop and pause are pressed whatever time comes with them: a stop is
    // never refused.
    if (key != DeckKey::Stop && key != DeckKey::Pause && seconds != 0) {
        if (!std::isfinite(seconds) || seconds < 0 || seconds * MillisecondsPerSecond > MaxTimedMs + 0.5) {
            message_ = "A timed " + body + " of " + std::to_string(seconds) +
                       " s cannot be sent: the board times from 1 ms to " + std::to_string(MaxTimedMs) +
                       " ms. Nothing was pressed.";
            return false;
        }
        // A time shorter than half a millisecond is still a timed press:
        // the shortest the board takes.
        const long ms = std::max(1L, std::lround(seconds * MillisecondsPerSecond));
        body += "," + std::to_string(ms);
    }
    if (!Driving()) {
        state_ = State::Driving;
        message_.clear();
        // A board forgets the wiring when it restarts: each drive tells it.
        if (profile_)
            queue_.push_back(WiringBody(*profile_));
    }
    // A stop goes before the keys still waiting, which it would undo: the
    // deck stops as soon as the command on its way is answered.
    if (key == DeckKey::Stop)
        std::erase_if(queue_, [](const std::string& waiting) { return IsKey(waiting); });
    queue_.push_back(std::move(body));
    return true;
}

void DeckLink::Free(double /*now*/)
{
    if (!Driving())
        return;
    queue_.push_back("free");
    state_ = State::Idle;
}

std::string DeckLink::Line(const std::string& body, uint16_t seq) const
{
    const std::string text = "!" + std::to_string(seq) + "," + body;
    unsigned sum = 0;
    for (const char c : text)
        sum ^= static_cast<unsigned char>(c);
    char checksum[8];
    std::snprintf(checksum, sizeof checksum, "*%02X\n", sum);
    return text + checksum;
}

std::string DeckLink::Send(double now)
{
    lastSend_ = now;
    sent_->at = now;
    ++sent_->tries;
    return Line(sent_->body, sent_->seq);
}

std::string DeckLink::Due(double now)
{
    if (sent_) {
        if (now - sent_->at < ResendSeconds - SlackSeconds)
            return {};
        if (sent_->tries >= MaxTries) {
            End(State::NoAnswer,
                "The board does not answer the program's commands (" + Quoted(sent_->body) + " sent " +
                    std::to_string(MaxTries) +
                    " times): its firmware may only count. Put the firmware of examples/quadrature-counter on it "
                    "(make upload there) to drive the deck, or work the deck's keys by hand.");
            return {};
        }
        return Send(now);  // the same number: a board that did it answers, not does it again
    }
    if (queue_.empty() && Driving() && (!lastSend_ || now - *lastSend_ >= BeatSeconds - SlackSeconds))
        queue_.push_back("beat");
    if (queue_.empty())
        return {};
    sent_ = Sent{std::move(queue_.front()), nextSeq_, 0, now};
    queue_.pop_front();
    nextSeq_ = static_cast<uint16_t>(nextSeq_ + 1);  // 65535 wraps to 0
    return Send(now);
}

void DeckLink::End(State state, std::string message)
{
    queue_.clear();
    sent_.reset();
    // The first fault is the one to tell: a stop sent after a refusal that
    // gets no answer does not hide why the drive ended.
    if (state_ == State::Idle || state_ == State::Driving) {
        state_ = state;
        message_ = std::move(message);
    }
}

void DeckLink::Take(const BoardAnswer& answer, double /*now*/)
{
    switch (answer.kind) {
    case BoardAnswer::Kind::Ok:
        if (sent_ && sent_->seq == answer.seq)
            sent_.reset();
        // Any other number answers a command sent twice, answered before.
        break;
    case BoardAnswer::Kind::No: {
        if (!sent_ || sent_->seq != answer.seq)
            break;
        const std::string body = sent_->body;
        const bool wasDriving = Driving();
        std::string message = answer.why == "verb"
                                  ? "The board does not know the command " + Quoted(body) +
                                        ": its firmware is older than this program; put the firmware of "
                                        "examples/quadrature-counter on it (make upload there)."
                              : answer.why == "value"
                                  ? "The board refused the command " + Quoted(body) +
                                        ": a value out of its range. Check the deck's settings."
                                  : "The board refused the command " + Quoted(body) + " (" + answer.why + ").";
        if (wasDriving)
            message += " The drive is over: the deck is stopped.";
        End(State::Refused, std::move(message));
        // A drive that cannot go on leaves the deck stopped and the board
        // free, as the user's own stop would.
        const std::string_view verb = VerbOf(body);
        if (wasDriving && verb != "stop" && verb != "free") {
            queue_.push_back("stop");
            queue_.push_back("free");
        }
        break;
    }
    case BoardAnswer::Kind::Halt:
        End(State::Halted, answer.why == "silent"
                               ? "The board stopped the deck: it heard nothing from the program for a second. "
                                 "Locate again once the board counts (a cable or a busy computer may have held "
                                 "the program's commands)."
                               : "The board stopped the deck (" + answer.why + "). Locate again to go on.");
        break;
    case BoardAnswer::Kind::Started:
        // A board starts when its port opens: that ends nothing. One that
        // starts during a drive has let go of the deck's keys; one that
        // starts while a drive's last commands wait has done what they ask.
        if (Driving()) {
            End(State::Restarted, "The board started anew and let go of the deck's keys: the drive is over. "
                                  "Locate again once the board counts.");
        } else {
            queue_.clear();
            sent_.reset();
        }
        break;
    }
}

std::string DeckLink::Farewell()
{
    if (!Driving() && !Busy())
        return {};
    queue_.clear();
    sent_.reset();
    if (Driving())
        state_ = State::Idle;
    std::string bytes = Line("stop", nextSeq_);
    nextSeq_ = static_cast<uint16_t>(nextSeq_ + 1);
    bytes += Line("free", nextSeq_);
    nextSeq_ = static_cast<uint16_t>(nextSeq_ + 1);
    return bytes;
}

}  // namespace reelwise

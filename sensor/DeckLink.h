// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "deck/DeckProfile.h"
#include "sensor/BoardAnswer.h"

namespace reelwise {

// The program's side of the commands a board takes to press the deck's
// remote keys (docs/sensor-protocol.md, "Driving the deck"). It owns no
// port and no clock: the window and the command line hand it the time (in
// seconds of one steady clock) and the board's answers as the reader finds
// them, and write to the port what Due returns, so that both drive a deck
// alike and the rules below are tried without waiting.
//
// One command is on its way at a time, so that the board does them in the
// order they were given: a key resent after a lost line can never come
// after a later one. A stop drops the keys still waiting behind that one. Each is numbered (0 to 65535, wrapping), summed, and
// sent again with its number after ResendSeconds without an answer; after
// MaxTries sends the board does not answer, and nothing more is sent.
//   Press(Play, 0, t)        -> Due(t) "!0,play*HH\n"
//   Press(WindForward, 0.08) -> "!1,fwd,80*HH\n" once !ok,0 has come
// From the first key until Free, a `beat` goes whenever nothing was sent for
// BeatSeconds, so that the board, which stops the deck when it hears
// nothing for a second, knows the program is there.
class DeckLink {
public:
    enum class State {
        Idle,       // not driving; nothing went wrong
        Driving,    // keys were pressed: beats go until Free
        NoAnswer,   // a command got no answer: the board may only count
        Refused,    // the board refused a command (!no)
        Halted,     // the board stopped the deck by itself (!halt)
        Restarted,  // the board started anew, letting go of the deck
    };

    static constexpr double ResendSeconds = 0.2;   // a command unanswered this long goes again
    static constexpr int MaxTries = 3;             // sends of one command before the board does not answer
    static constexpr double BeatSeconds = 0.25;    // at most this long without a command while driving
    static constexpr int MaxTimedMs = 10000;       // the longest play or wind the board times (ms)

    DeckLink() = default;

    // The deck's wiring, sent (`deck,PULSE,LOW,HELD`) before the first key of
    // every drive, since a board that restarted has forgotten it; sent at
    // once while driving. False, with the reason in Message(), for a press
    // outside DeckProfile's bounds; the one before stays.
    bool Configure(const DeckProfile& profile);
    // Presses a key: stop, play, pause, fwd or back, with `seconds` above 0
    // a play or wind that the board stops after so long (rounded to the
    // millisecond, 1 ms at least). Stop and pause take no time: a time given
    // them is not sent. Begins a drive where none runs. False, with the
    // reason in Message(), for a time that is not a number or beyond
    // MaxTimedMs: nothing is pressed then.
    bool Press(DeckKey key, double seconds, double now);
    // Ends the drive: `free` goes after what is queued, and beats stop.
    void Free(double now);

    // The bytes to write to the port now (empty for none).
    std::string Due(double now);
    // What the board answered, or its start note.
    void Take(const BoardAnswer& answer, double now);

    // The bytes to write before the port closes, when the program can wait
    // for no answer: stop, then free, where a drive runs or a command is
    // still on its way; none otherwise. Nothing is queued afterwards.
    std::string Farewell();

    State CurrentState() const { return state_; }
    // What went wrong, as the user reads it, with what to do; empty while
    // all is well.
    const std::string& Message() const { return message_; }
    bool Driving() const { return state_ == State::Driving; }
    // Commands queued or on their way, not yet answered.
    bool Busy() const { return sent_.has_value() || !queue_.empty(); }

private:
    struct Sent {
        std::string body;  // "play,80": what the board is told, without number and sum
        uint16_t seq = 0;
        int tries = 0;
        double at = 0;     // the last send
    };

    std::string Line(const std::string& body, uint16_t seq) const;
    std::string Send(double now);
    void End(State state, std::string message);

    std::optional<DeckProfile> profile_;
    std::deque<std::string> queue_;  // bodies not yet sent, in their order
    std::optional<Sent> sent_;       // the one on its way
    uint16_t nextSeq_ = 0;
    std::optional<double> lastSend_;
    State state_ = State::Idle;
    std::string message_;
};

}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "deck/DeckProfile.h"

namespace reelwise {

// Drives a deck's transport to a place on the tape, by the roller's count
// alone: it is told every count as it comes (its time on one steady clock,
// in seconds, and the tape's place in events), what the supply reel says
// of the tape left on it, and any slip; it answers with the keys to press
// now. It owns no port and no clock: the window and the command line call
// Tick often (every 10 to 20 ms and at each count) and send what it
// returns, so that it runs alike against a real board and a simulated deck.
//
// A locate: wind toward the target at full speed; stop where the tape
// will coast to the target, predicted from the speed now and the deck's
// braking learned from its own stops; wait until the tape stands; then
// approach by play (a target ahead) or by short wind pulses (a deck with
// no slow speed), or, for a target behind on a deck that approaches by
// play, wind back past it and play into it. It never reverses a moving
// tape, it waits the deck's pause after stop before play or a wind the
// other way, and it gives up after MaxTries approaches.
//
// It stops the deck at once (one Stop key) on the user's Stop, a slip, a
// roller silent while a wind runs (a jam or a broken tape), the tape's end
// ahead as the supply reel predicts it, or the time limit.
class Locator {
public:
    // What the deck must do once it stands at the target.
    enum class After { Stand, Play };

    // What the locator is doing, as the window shows it.
    enum class Phase {
        Idle,        // no order yet
        Winding,     // a wind toward the target at full speed
        Braking,     // stopped early, the tape coasting toward the target
        Settling,    // waiting until the tape stands, or the deck's pause after stop
        Approaching, // the last stretch, by play or by pulses
        Playing,     // playing: after landing, or a "play to", or a loop's pass
        Landed,      // standing at the target: done
        Stopped,     // stopped by the user, or by a fault (see Message)
        Failed,      // gave up (see Message)
    };

    // One key to press now. For a key with `seconds` above 0 the deck is
    // stopped after so long (a short pulse of a wind or of play); the board
    // times it, since the link is late by an uneven few milliseconds.
    struct Command {
        DeckKey key = DeckKey::Stop;
        double seconds = 0;
        bool operator==(const Command&) const = default;
    };

    // The deck's braking as learned from its stops: how far a stopped tape
    // coasts at a speed, d = v lag + v^2 / (2 a), each way; kept in the
    // settings file per deck so that the next locate starts from it.
    // Each wind's stop (its speed at the key, the events until the tape
    // stood) joins a least-squares fit of the lag and both decelerations
    // over the latest dozen stops, with two soft guesses (the lag started
    // from, the same braking both ways) so that one stop already teaches
    // both ways; a figure with stopsLearned above 0 counts as a stop each way.
    struct Braking {
        double lagSeconds = 0.05;        // the key's way through the link and the deck's relays
        double forwardDecel = 500;       // events/s^2 braking a forward wind (3 m/s^2)
        double backDecel = 500;          // events/s^2 braking a wind back
        int stopsLearned = 0;
        bool operator==(const Braking&) const = default;
    };

    struct Settings {
        DeckProfile profile;
        Braking braking;
        int64_t toleranceEvents = 1;     // a landing within this is done
        int maxTries = 5;                // approaches (a play in, a run of pulses one way, a wind
                                         // after the first leg) before giving up
        double timeLimitSeconds = 900;   // a whole locate or loop pass at most
        double silentWindSeconds = 1.0;  // a wind with no count for so long is a jam
        double playSpeed = 0;            // events/s of play, 0: measured as it plays
    };

    // Where an order stands, for the window's and the command line's
    // progress line.
    struct Status {
        Phase phase = Phase::Idle;
        int64_t target = 0;              // events
        int64_t toGo = 0;                // events, + ahead
        std::optional<double> secondsToGo;
        int tries = 0;                   // approaches made
        int loopsDone = 0;
        std::optional<int64_t> landedOff; // events from the target once landed (+ past it)
        std::string message;             // why it stopped or failed; empty otherwise
    };

    explicit Locator(const Settings& settings);
    ~Locator();
    Locator(Locator&&) noexcept;
    Locator& operator=(Locator&&) noexcept;

    // Orders. Each replaces the one before (a new target while moving
    // stops nothing it does not have to: a wind going its way winds on).
    // False with the reason in Status().message where refused, and
    // nothing else changed: no count yet, a target beyond 1e12 events,
    // or beyond the tape left on the supply reel ("the tape would run out
    // 120 events before the target": events, which the caller may put in
    // metres). `now`: seconds on the counts' clock.
    bool GoTo(int64_t target, After after, double now);
    // Plays from here to the target and stops there; refused for a target
    // behind, or one the tape would not reach (beyond `supplyLeft` events,
    // where the supply reel tells it).
    bool PlayTo(int64_t target, double now);
    // Goes to `from`, plays to `to`, and again, `times` passes at most.
    bool Loop(int64_t from, int64_t to, int times, double now);
    // The user's stop: Stop pressed at the next Tick, whatever the phase.
    void Stop(double now);

    // What the deck tells. A count as it arrives (repeats are fine: only a
    // change is a count); a count out of time order is taken at the last
    // one's time, and one with a time or a count that is no number, or
    // beyond 1e12 events, is ignored.
    void TakeCount(double seconds, int64_t events);
    // A slip while an order runs stops the deck at the next Tick.
    void TakeSlip(double seconds);
    // The tape left on the supply reel, in events, as the reel measures it
    // (nullopt: not known); between its figures it falls with the count.
    void TakeSupplyLeft(std::optional<int64_t> events);
    // Where the tape starts, in events (nullopt: not known): no order goes
    // before it, no wind back passes it, and a place within a wind back's
    // margin of it is reached by short wind pulses, not played into from
    // behind (the tape would leave the take-up reel).
    void TakeTapeHead(std::optional<int64_t> events);

    // The keys to press now.
    std::vector<Command> Tick(double now);

    Status CurrentStatus() const;
    const Braking& LearnedBraking() const;
    bool Driving() const;  // an order runs: the deck is being driven

    // Movable, not copyable: its state lives behind one pointer.
    Locator(const Locator&) = delete;
    Locator& operator=(const Locator&) = delete;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A phase's name as the command line and the phone page show it: "idle",
// "winding", "braking", "settling", "approaching", "playing", "landed",
// "stopped", "failed".
const char* PhaseName(Locator::Phase phase);

}  // namespace reelwise

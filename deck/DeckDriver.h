// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "deck/DeckProfiles.h"
#include "deck/Locator.h"
#include "sensor/DeckLink.h"
#include "sensor/SensorReader.h"

namespace reelwise {

class TapeDeck;

// The deck driven through its board: the locator told where the tape is
// (the deck's position, the tape left on its supply reel, its slips) and
// its keys sent as the board's commands, with the heartbeat. It owns no
// port: the window and the command line hand it each round the sensor
// brought (after the deck took its counts) and write what Due returns, so
// that both drive alike. Qt-free.
class DeckDriver {
public:
    using Clock = std::chrono::steady_clock;

    DeckDriver(const TapeDeck& deck, const DeckSettings& settings, Clock::time_point epoch = Clock::now());

    // Orders, as the locator takes them (targets in the deck's events).
    // False with the reason in Message() where refused.
    bool GoTo(int64_t target, Locator::After after, Clock::time_point now);
    bool PlayTo(int64_t target, Clock::time_point now);
    bool Loop(int64_t from, int64_t to, int times, Clock::time_point now);
    // The tape's end less the settings' end margin, in the deck's events:
    // from the tape left on the supply reel where its sensor measures it,
    // else from the tape's length as planned; here, where the tape left is
    // within the margin already. None where neither tells the end: the
    // reason is EndUnknown.
    std::optional<int64_t> EndTarget() const;
    // Goes to EndTarget. Where the reel's sensor speaks but has not yet
    // measured the pack (a drive just begun), it winds on toward the end and
    // aims once the reel tells it; a reel that tells nothing within
    // UnmeasuredReach ends the drive with that said. Refused where neither
    // the reel nor the plan can tell the end.
    bool GoToEnd(Locator::After after, Clock::time_point now);
    // Events a wind toward an end not yet measured goes at most: some 100 m,
    // where a reel's sensor has long measured any pack.
    static constexpr int64_t UnmeasuredReach = 17000;
    // Events a wind toward the end goes with no word from a reel sensor
    // before it stops: some 2 m, in which any supply reel turns twice.
    static constexpr int64_t SilentReelEvents = 340;
    static constexpr const char* EndUnknown =
        "the tape's end is not known: give the tape's length, or let a reel sensor measure the supply reel";
    // One key, pressed by the user (a try of the wiring); the drive ends
    // once the board answered.
    bool Press(DeckKey key, Clock::time_point now);
    // The user's stop: pressed at the next Due, whatever runs.
    void Stop(Clock::time_point now);

    // A round of the sensor, after the deck took its counts: the board's
    // answers, and where the tape is now.
    void Take(const SensorReader::Round& round, Clock::time_point now);
    // The bytes to write to the board now: the locator's keys, resends and
    // heartbeats. Call it every 10 to 20 ms while Driving, and after Take.
    std::string Due(Clock::time_point now);
    // The bytes to write before the port closes (stop and free while a
    // drive runs; nothing otherwise).
    std::string Farewell();

    // An order or a key runs: the deck is being driven.
    bool Driving() const;
    Locator::Status Status() const { return locator_.CurrentStatus(); }
    // Why the drive ended other than landing (the locator's reason, or the
    // board's), as the user reads it; empty otherwise.
    std::string Message() const;
    const DeckLink& Link() const { return link_; }
    // What the settings file keeps: the braking as learned by now.
    DeckSettings Learned() const;

private:
    double Seconds(Clock::time_point time) const;
    void TellPlace(double now);
    void EndWhenIdle(double now);
    void AimAtEnd(double now);

    const TapeDeck& deck_;
    DeckSettings settings_;
    Clock::time_point epoch_;
    Locator locator_;
    DeckLink link_;
    int64_t slipsSeen_;
    bool ordered_ = false;   // an order or a key was given and its drive not yet freed
    // A drive to the end whose place the reel has not told yet: how it ends.
    std::optional<Locator::After> endUnaimed_;
    int64_t endFrom_ = 0;     // where that drive began, in events
    std::string endMessage_;  // why going to the end was refused or failed
};

}  // namespace reelwise

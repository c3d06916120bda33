// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim/ReelPack.h"
#include "sim/Roller.h"
#include "sim/SensorBoard.h"
#include "sim/SimulatedLine.h"
#include "sim/Transport.h"

namespace reelwise::sim {

// What the deck really does at a time: the figures the program estimates.
struct DeckTruth {
    double seconds = 0;
    double position = 0;         // um of tape off the supply reel, from the tape's start
    double speed = 0;            // um/s, + forward
    TransportCommand command = TransportCommand::Stop;
    bool standing = true;        // the tape at rest
    bool atPlaySpeed = false;    // playing, at the play speed (its ramp over)
    double supplyRadius = 0;     // um, the supply pack's, where the tape leaves it
    double takeupRadius = 0;     // um
    double remaining = 0;        // um of tape on the supply reel
    double pitch = 0;            // um a turn, of the supply pack where the tape leaves it
    double reelTurns = 0;        // the supply reel's turns from the start (+ as it gives tape)
    int64_t rollerCount = 0;     // the roller's events, as turned
};

// A tape deck with a real transport, both reels, the counter's roller and
// a sensor board, simulated in steps of StepSeconds: within a step the
// speed changes linearly, so the tape's place is quadratic in time, and an
// event's or a pulse's time is where that place passes it (the reel's
// angle taken as linear in the tape over a step: at 5 m/s a step moves
// 5 mm of a turn of 190 mm or more).
//
// The tape starts wholly on the supply reel (position 0) unless told
// otherwise; it runs from 0 to the pack's length. At either end the tape
// stops and the transport with it, as an end switch stops a real deck.
// The take-up reel's pack is taken as even, of the supply pack's mean
// pitch: its radius only sets a wind's speed.
//
// The supply reel's sensor is a single Hall switch at a fixed angle: it
// pulses whenever the reel's magnet passes it, in either direction, so a
// reel that turns back passes it again where it last did.
//
// It answers commands as a user's keys: Command(key, at) takes effect at
// that time in a later RunUntil, which hands out every line that arrives
// by then, in order. A remote key reaches the transport keyLagSeconds
// after it is pressed (the deck's relays and solenoids). A deck with a
// pause after stop ignores play, and a wind the other way than the tape
// last ran, pressed within pauseAfterStopSeconds of a stop. Every key that
// would turn a moving tape round (play or a wind against its motion) is
// kept as a reversal: a real deck throws loops of tape there.
class Deck {
public:
    static constexpr double StepSeconds = 0.001;

    struct Settings {
        Transport::Settings transport;
        ReelPack::Settings supply;
        double takeupHubDiameter = 60000;   // um
        Roller::Settings roller;
        SensorBoard::Settings board;
        double startPosition = 0;           // um off the supply reel at the start
        double reelPulsePhase = 0.37;       // of a turn: where the magnet is as the tape starts
        double keyLagSeconds = 0;           // a key's way through the deck's relays
        double pauseAfterStopSeconds = 0;   // play or a wind the other way ignored so long after stop
    };

    // A key that met the tape moving the other way, or one the deck ignored.
    struct KeyRecord {
        double seconds;             // when it reached the transport
        TransportCommand command;
        double speed;               // um/s, the tape's then
    };

    explicit Deck(const Settings& settings);

    // The key `command` pressed at `seconds` (not before now).
    void Command(TransportCommand command, double seconds);
    // The roller slips at `seconds`: it stands while `tape` micrometres pass.
    void Slip(double tape, double seconds);
    // The board's decoder misses `events` at `seconds`.
    void LoseEvents(int64_t events, double seconds);

    // The board says `text` at `seconds` (see SensorBoard::Say).
    void Say(std::string text, double seconds, bool thenCount = false);

    // Runs to `seconds`, handing `sink` every line that arrives by then.
    void RunUntil(double seconds, const LineSink& sink);

    double Now() const { return now_; }
    DeckTruth Truth() const;
    const ReelPack& Supply() const { return supply_; }
    const Settings& Parameters() const { return settings_; }
    const std::vector<KeyRecord>& Reversals() const { return reversals_; }
    const std::vector<KeyRecord>& Ignored() const { return ignored_; }

private:
    struct Happening {
        enum class Kind { Command, Slip, Lose, Say } kind = Kind::Command;
        TransportCommand command = TransportCommand::Stop;
        double tape = 0;
        int64_t events = 0;
        std::string text;
        bool thenCount = false;
    };
    void Press(TransportCommand command);
    // An event of the step: the roller's edge or the reel's pulse.
    struct StepEvent {
        double seconds;
        bool pulse;
        int64_t count;
    };
    void Step(double seconds);
    void Apply(const Happening& happening);
    double SupplyRadius() const;
    double TakeupRadius() const;
    // The supply reel's turns from the start at tape position `x`.
    double ReelAngle(double x) const;

    Settings settings_;
    Transport transport_;
    ReelPack supply_;
    Roller roller_;
    SensorBoard board_;
    double meanPitch_;
    double now_ = 0;
    double position_;
    double speed_ = 0;
    std::multimap<double, Happening> happenings_;
    std::vector<Roller::Crossing> crossings_;
    std::vector<StepEvent> events_;
    std::vector<KeyRecord> reversals_;
    std::vector<KeyRecord> ignored_;
    double lastStop_ = -1e300;      // s, the last stop key's
    double lastDirection_ = 0;      // +1 or -1: the way the tape last ran; 0 before it ran
};

}  // namespace reelwise::sim

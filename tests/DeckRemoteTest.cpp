// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The decks that a locator is judged on, and the board's side of the
// commands that drive them: their braking, their keys' lag, their pause
// after stop, the answers, the timed keys and the heartbeat, each checked
// against figures worked from their stated rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sim/BoardRemote.h"
#include "sim/Deck.h"
#include "sim/DeckKinds.h"

namespace reelwise::sim {
namespace {

// The board's words that came over the link by `seconds`.
std::vector<std::string> RunTo(Deck& deck, double seconds, BoardRemote* remote = nullptr)
{
    if (remote)
        remote->Until(seconds);
    std::vector<std::string> said;
    deck.RunUntil(seconds, [&](const SimulatedLine& line) {
        if (line.text)
            said.push_back(*line.text);
    });
    return said;
}

// Runs until the tape stands, at most `limit` seconds on; the time then.
double RunUntilStanding(Deck& deck, double limit)
{
    const double end = deck.Now() + limit;
    while (deck.Now() < end) {
        RunTo(deck, deck.Now() + 0.001);
        if (deck.Truth().standing)
            break;
    }
    return deck.Now();
}

// A wind run to its full speed at a place, then stopped: how long and how
// far it coasts, against v^2 / (2 a) with a = braking x radius / the
// larger pack's x the way's share, worked from the deck's settings.
struct BrakeCase {
    const char* deck;
    TransportCommand wind;
    double start;         // um off the supply reel
    double seconds;       // s of wind before the stop
    double lowSeconds;    // the stated range of the stop's time
    double highSeconds;
};

TEST(DeckKindsTest, BrakesByTheFullerReelAndTheWay)
{
    const BrakeCase cases[] = {
        {"light", TransportCommand::WindForward, 20e6, 5, 1.0, 2.1},     // a full supply reel
        {"light", TransportCommand::WindForward, 250e6, 5, 1.0, 2.1},    // both near half
        {"light", TransportCommand::WindBack, 520e6, 5, 1.2, 2.6},       // a full take-up, back
        {"heavy", TransportCommand::WindForward, 20e6, 12, 2.5, 4.4},
        {"heavy", TransportCommand::WindForward, 300e6, 12, 3.0, 4.4},
        {"heavy", TransportCommand::WindBack, 740e6, 12, 3.5, 5.9},
    };
    for (const BrakeCase& c : cases) {
        Deck::Settings settings = *DeckKind(c.deck);
        settings.startPosition = c.start;
        Deck deck(settings);
        deck.Command(c.wind, 0);
        RunTo(deck, c.seconds);
        const DeckTruth before = deck.Truth();
        const double lag = settings.keyLagSeconds;
        deck.Command(TransportCommand::Stop, c.seconds);
        RunTo(deck, c.seconds + lag);
        const DeckTruth braking = deck.Truth();
        const double stood = RunUntilStanding(deck, 10) - c.seconds;
        const Transport::Settings& t = settings.transport;
        const double share = c.wind == TransportCommand::WindBack ? t.backBrakingPercent / 100 : 1;
        const double a = t.windBraking * t.brakingRadius * share /
                         std::max(braking.supplyRadius, braking.takeupRadius);
        const double v = std::abs(braking.speed);
        std::printf("[ judge    ] %s %s from %.0f m: %.2f m/s, stands %.2f s after the key, coasts %.2f m\n", c.deck,
                    c.wind == TransportCommand::WindBack ? "back" : "forward", c.start / 1e6, v / 1e6, stood,
                    std::abs(deck.Truth().position - before.position) / 1e6);
        EXPECT_GT(stood, c.lowSeconds) << c.deck << " " << c.start;
        EXPECT_LT(stood, c.highSeconds) << c.deck << " " << c.start;
        EXPECT_NEAR(stood, lag + v / a, 0.05 + 0.05 * v / a) << c.deck << " " << c.start;
        EXPECT_NEAR(std::abs(deck.Truth().position - braking.position), v * v / (2 * a), 0.03 * v * v / (2 * a))
            << c.deck << " " << c.start;
    }
}

// A key reaches the transport after the deck's lag; the heavy deck ignores
// play and a wind the other way than the tape last ran within its pause
// after stop, and takes them after it; a key against a moving tape is kept as a reversal.
TEST(DeckKindsTest, KeysLagPauseAfterStopAndReversalsAreKept)
{
    Deck deck(HeavyDeck());
    const double lag = HeavyDeck().keyLagSeconds;
    // A tape that never ran has no "other way": a wind 0.2 s after a stop
    // is taken (a locator's stop before its first wind once met this).
    deck.Command(TransportCommand::Stop, 0.8);
    deck.Command(TransportCommand::WindForward, 1);
    RunTo(deck, 1 + lag - 0.002);
    EXPECT_TRUE(deck.Truth().standing);
    RunTo(deck, 1 + lag + 0.005);
    EXPECT_FALSE(deck.Truth().standing);
    RunTo(deck, 4);
    deck.Command(TransportCommand::Play, 4);  // slows a wind: no reversal
    RunTo(deck, 5);
    EXPECT_TRUE(deck.Reversals().empty());
    deck.Command(TransportCommand::WindBack, 5);  // against a moving tape
    RunTo(deck, 5.1);
    ASSERT_EQ(deck.Reversals().size(), 1u);
    EXPECT_EQ(deck.Reversals()[0].command, TransportCommand::WindBack);
    EXPECT_GT(deck.Reversals()[0].speed, 0);
    deck.Command(TransportCommand::Stop, 5.1);
    const double stood = RunUntilStanding(deck, 10);
    // A stop pressed on the standing tape (which ran forward) lands at
    // stood + lag; keys landing 0.2 s after it (inside the 0.3 s) are
    // ignored, but for a wind the way the tape last ran.
    deck.Command(TransportCommand::Stop, stood);
    deck.Command(TransportCommand::Play, stood + 0.2);
    deck.Command(TransportCommand::WindForward, stood + 0.25);
    RunTo(deck, stood + lag + 0.29);
    ASSERT_EQ(deck.Ignored().size(), 1u);
    EXPECT_EQ(deck.Ignored()[0].command, TransportCommand::Play);
    EXPECT_EQ(deck.Truth().command, TransportCommand::WindForward);
    deck.Command(TransportCommand::Stop, stood + 0.3);
    RunUntilStanding(deck, 10);
    deck.Command(TransportCommand::WindBack, stood + 0.3 + 0.31);  // past the pause: taken
    RunTo(deck, stood + 0.3 + 0.31 + lag + 0.01);
    EXPECT_EQ(deck.Truth().command, TransportCommand::WindBack);
    EXPECT_EQ(deck.Ignored().size(), 1u);
    EXPECT_EQ(deck.Reversals().size(), 1u);
}

// Each line the board takes or refuses, and what it says: a command whose
// checksum or form is wrong gets no answer.
TEST(BoardRemoteTest, AnswersEachCommandAsTheProtocolSays)
{
    struct Case {
        const char* line;   // before its checksum; "=" at its start: the line as it is
        const char* answer; // "" for none
        TransportCommand command;
    };
    const Case cases[] = {
        {"!1,play", "!ok,1", TransportCommand::Play},
        {"!2,fwd,80", "!ok,2", TransportCommand::WindForward},
        {"!3,back,10000", "!ok,3", TransportCommand::WindBack},
        {"!4,pause", "!ok,4", TransportCommand::Pause},
        {"!5,stop", "!ok,5", TransportCommand::Stop},
        {"!6,beat", "!ok,6", TransportCommand::Stop},
        {"!7,deck,100,0,1", "!ok,7", TransportCommand::Stop},
        {"!8,rewind", "!no,8,verb", TransportCommand::Stop},
        {"!9,fwd,0", "!no,9,value", TransportCommand::Stop},
        {"!10,fwd,10001", "!no,10,value", TransportCommand::Stop},
        {"!11,fwd,-5", "!no,11,value", TransportCommand::Stop},
        {"!12,stop,1", "!no,12,value", TransportCommand::Stop},
        {"!13,deck,5,0,0", "!no,13,value", TransportCommand::Stop},
        {"!14,deck,100,2,0", "!no,14,value", TransportCommand::Stop},
        {"!15,deck,100,0", "!no,15,value", TransportCommand::Stop},
        {"!65535,play", "!ok,65535", TransportCommand::Play},
        {"=!16,stop*00", "", TransportCommand::Play},   // a wrong checksum
        {"=!17,stop", "", TransportCommand::Play},      // no checksum
        {"!65536,stop", "", TransportCommand::Play},    // no SEQ
        {"!x,stop", "", TransportCommand::Play},
        {"!18", "", TransportCommand::Play},
        {"1234", "", TransportCommand::Play},
    };
    Deck deck(Deck::Settings{});
    BoardRemote remote(deck);
    double now = 0;
    for (const Case& c : cases) {
        const std::string line = c.line[0] == '=' ? std::string(c.line + 1) : BoardRemote::WithChecksum(c.line);
        remote.Receive(line + "\n", now);
        const std::vector<std::string> said = RunTo(deck, now + 0.05, &remote);
        now += 0.05;
        if (*c.answer)
            EXPECT_EQ(said, std::vector<std::string>{BoardRemote::WithChecksum(c.answer)}) << line;
        else
            EXPECT_TRUE(said.empty()) << line;
        EXPECT_EQ(deck.Truth().command, c.command) << line;
    }
    EXPECT_EQ(remote.CurrentWiring().pulseMs, 100);
    EXPECT_TRUE(remote.CurrentWiring().held);
    EXPECT_EQ(remote.Unanswered(), 6);
    EXPECT_EQ(remote.Refused(), 8);
    // A worked checksum: 0x21 ^ 0x31 ^ 0x2C ^ 0x73 ^ 0x74 ^ 0x6F ^ 0x70 = 0x24.
    EXPECT_EQ(BoardRemote::WithChecksum("!1,stop"), "!1,stop*24");
}

// A drive's `deck` brings the board's count after its answer, though the
// tape stands: the program's reference before its first key moves it.
TEST(BoardRemoteTest, DeckBringsTheCountOfAStandingTape)
{
    Deck deck(Deck::Settings{});
    BoardRemote remote(deck);
    std::vector<std::string> lines;
    const auto run = [&](double seconds) {
        remote.Until(seconds);
        deck.RunUntil(seconds, [&](const SimulatedLine& line) {
            lines.push_back(line.text ? *line.text : std::to_string(line.count));
        });
    };
    run(2);  // the board's first count, then nothing: the tape stands
    ASSERT_EQ(lines, std::vector<std::string>{"0"});
    remote.Receive(BoardRemote::WithChecksum("!1,beat"), 2);
    run(3);
    remote.Receive(BoardRemote::WithChecksum("!2,deck,100,0,0"), 3);
    run(4);
    EXPECT_EQ(lines, (std::vector<std::string>{"0", BoardRemote::WithChecksum("!ok,1"),
                                               BoardRemote::WithChecksum("!ok,2"), "0"}));
}

// A command sent again with its SEQ (its answer was late) is answered
// again and not done twice: a short wind's stop stays where it was.
TEST(BoardRemoteTest, RepeatedSeqIsAnsweredNotDoneTwice)
{
    Deck deck(Deck::Settings{});
    BoardRemote remote(deck);
    remote.Receive(BoardRemote::WithChecksum("!40,fwd,200"), 1);
    remote.Receive(BoardRemote::WithChecksum("!40,fwd,200"), 1.15);
    const std::vector<std::string> said = RunTo(deck, 1.25, &remote);
    EXPECT_EQ(said, std::vector<std::string>(2, BoardRemote::WithChecksum("!ok,40")));
    EXPECT_EQ(remote.Taken(), 1);
    // The stop 200 ms after the first, not the second.
    EXPECT_EQ(deck.Truth().command, TransportCommand::Stop);
}

// A timed key is stopped after its milliseconds on the board's clock: a
// clock fast by 3000 ppm stops an 800 ms wind 2.4 ms early in true time.
TEST(BoardRemoteTest, TimedKeyStopsOnTheBoardsClock)
{
    for (const double ppm : {-3000.0, 0.0, 3000.0}) {
        Deck::Settings settings;
        settings.board.clockPpm = ppm;
        Deck deck(settings);
        BoardRemote remote(deck);
        remote.Receive(BoardRemote::WithChecksum("!1,fwd,800"), 2);
        const double stop = 2 + 0.8 / (1 + ppm * 1e-6);
        RunTo(deck, stop - 0.0005, &remote);
        EXPECT_EQ(deck.Truth().command, TransportCommand::WindForward) << ppm;
        RunTo(deck, stop + 0.0005, &remote);
        EXPECT_EQ(deck.Truth().command, TransportCommand::Stop) << ppm;
    }
}

// From the first key, a second with no good command stops the deck and
// says so; beats keep it driving, a bad line is no beat, `free` ends the
// watch, and before any key there is nothing to watch.
TEST(BoardRemoteTest, SilenceStopsTheDeckWithinASecond)
{
    Deck deck(Deck::Settings{});
    BoardRemote remote(deck);
    remote.Receive(BoardRemote::WithChecksum("!1,deck,100,0,0"), 0.5);
    RunTo(deck, 3, &remote);
    EXPECT_EQ(remote.Halts(), 0);  // no key yet
    remote.Receive(BoardRemote::WithChecksum("!2,fwd"), 3);
    int seq = 3;
    for (double t = 3.25; t < 6; t += 0.25)
        remote.Receive(BoardRemote::WithChecksum("!" + std::to_string(seq++) + ",beat"), t);
    remote.Receive("!99,beat*00", 6.5);  // a wrong checksum: no beat
    std::vector<std::string> said = RunTo(deck, 6.74, &remote);
    EXPECT_EQ(deck.Truth().command, TransportCommand::WindForward);
    EXPECT_TRUE(remote.Watching());
    said = RunTo(deck, 6.76, &remote);  // the last beat at 5.75
    EXPECT_EQ(deck.Truth().command, TransportCommand::Stop);
    for (const std::string& text : RunTo(deck, 7, &remote))
        said.push_back(text);
    EXPECT_EQ(said, std::vector<std::string>{BoardRemote::WithChecksum("!halt,silent")});
    EXPECT_FALSE(remote.Watching());
    // Once free, a silence stops nothing.
    remote.Receive(BoardRemote::WithChecksum("!50,play"), 8);
    remote.Receive(BoardRemote::WithChecksum("!51,free"), 8.5);
    RunTo(deck, 12, &remote);
    EXPECT_EQ(deck.Truth().command, TransportCommand::Play);
    EXPECT_EQ(remote.Halts(), 1);
}

}  // namespace
}  // namespace reelwise::sim

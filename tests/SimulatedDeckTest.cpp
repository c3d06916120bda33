// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The simulated deck itself, checked against figures worked by hand, so
// that the scenarios judge the program against a truth worth its name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "sim/Deck.h"
#include "sim/ReelPack.h"
#include "sim/Scenario.h"
#include "sim/ScenarioRun.h"
#include "sim/WaveringRun.h"

namespace reelwise::sim {
namespace {

using Until = ScenarioAction::Until;

TEST(ScenarioTest, ReadsActions)
{
    const Scenario scenario = ParseScenario("play 300, stop, back 5, play 120,\npause 2.5, forward to the end, stop .5");
    ASSERT_EQ(scenario.error, "");
    const std::vector<ScenarioAction> expected{
        {TransportCommand::Play, Until::Time, 300},       {TransportCommand::Stop, Until::Standing, 0},
        {TransportCommand::WindBack, Until::Time, 5},     {TransportCommand::Play, Until::Time, 120},
        {TransportCommand::Pause, Until::Time, 2.5},      {TransportCommand::WindForward, Until::End, 0},
        {TransportCommand::Stop, Until::Time, 0.5},
    };
    EXPECT_EQ(scenario.actions, expected);
}

TEST(ScenarioTest, NamesTheBadWord)
{
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"play 300, rewnd 5", "action 2: unknown action 'rewnd' (play, pause, stop, forward or back)"},
        {"play 3O0", "action 1: '3O0' is no number of seconds"},
        {"play", "action 1: 'play' needs a time in seconds or 'to the end'"},
        {"play -5", "action 1: '-5' is no number of seconds"},
        {"play 1e3", "action 1: '1e3' is no number of seconds"},
        {"play 1.2.3", "action 1: '1.2.3' is no number of seconds"},
        {"play .", "action 1: '.' is no number of seconds"},
        {"play 86400.5", "action 1: '86400.5' seconds is out of range (above 0, at most 86400)"},
        {"play 0.0", "action 1: '0.0' seconds is out of range (above 0, at most 86400)"},
        {"play 0", "action 1: '0' seconds is out of range (above 0, at most 86400)"},
        {"play nan", "action 1: 'nan' is no number of seconds"},
        {"play 5 s", "action 1: unexpected 's' after 'play' 5"},
        {"forward to end", "action 1: after 'forward' 'to' must be 'to the end'"},
        {"pause to the end", "action 1: 'pause' cannot go 'to the end'"},
        {"play 5,, stop", "an empty action after action 1"},
        {"", "no action (e.g. \"play 300, stop, back 5, play 120\")"},
        {" , ", "no action (e.g. \"play 300, stop, back 5, play 120\")"},
    };
    for (const Case& c : cases) {
        const Scenario scenario = ParseScenario(c.script);
        EXPECT_EQ(scenario.error, c.error) << c.script;
        EXPECT_TRUE(scenario.actions.empty()) << c.script;
    }
}

// The deck run to `seconds`, its lines kept.
std::vector<SimulatedLine> RunTo(Deck& deck, double seconds, std::vector<SimulatedLine> lines = {})
{
    deck.RunUntil(seconds, [&](const SimulatedLine& line) { lines.push_back(line); });
    return lines;
}

// The ramps as stated: play reaches 19.05 cm/s in 0.3 s, a pause stands
// the tape in 0.1 s, a stop from a 5 m/s wind brakes over 2 s.
TEST(SimulatedDeckTest, TransportRampsOverItsStatedTimes)
{
    Deck::Settings settings;
    settings.transport.driftPercent = 1;
    Deck deck(settings);
    deck.Command(TransportCommand::Play, 1);
    RunTo(deck, 1.15);
    EXPECT_NEAR(deck.Truth().speed, 190500 * 1.01 / 2, 1000);
    RunTo(deck, 1.31);
    EXPECT_TRUE(deck.Truth().atPlaySpeed);
    EXPECT_DOUBLE_EQ(deck.Truth().speed, 190500 * 1.01);
    deck.Command(TransportCommand::Pause, 2);
    RunTo(deck, 2.099);
    EXPECT_FALSE(deck.Truth().standing);
    RunTo(deck, 2.102);
    EXPECT_TRUE(deck.Truth().standing);
    // A whole reel's wind reaches the cap; its stop brakes at 2.5 m/s^2.
    deck.Command(TransportCommand::WindForward, 3);
    RunTo(deck, 100);
    EXPECT_DOUBLE_EQ(deck.Truth().speed, 5e6);
    deck.Command(TransportCommand::Stop, 100);
    RunTo(deck, 101.9);
    EXPECT_FALSE(deck.Truth().standing);
    RunTo(deck, 102.1);
    EXPECT_TRUE(deck.Truth().standing);
}

// A wind's speed grows as the giving reel empties: 2.9 m/s at a 7" reel's
// start by the stated model, up to its cap.
TEST(SimulatedDeckTest, WindGrowsAsTheSupplyEmpties)
{
    Deck::Settings settings;
    Deck deck(settings);
    deck.Command(TransportCommand::WindForward, 0);
    RunTo(deck, 3);
    const double taking = deck.Truth().takeupRadius, giving = deck.Truth().supplyRadius;
    EXPECT_NEAR(deck.Truth().speed, 100 * taking * (1 - 0.1 * taking / giving), 0.02e6);
    EXPECT_NEAR(deck.Truth().speed, 2.9e6, 0.15e6);
    RunTo(deck, 40);
    EXPECT_GT(deck.Truth().speed, 3.5e6);
}

// A pack of even pitch holds pi (R^2 - h^2) / p of tape: the truth's
// radius and remaining tape agree with that to a turn.
TEST(SimulatedDeckTest, EvenPackHoldsItsAreaOverItsPitch)
{
    ReelPack::Settings settings;
    const ReelPack pack(settings);
    for (double fromHub : {1e6, 100e6, 539e6}) {
        const double radius = pack.RadiusAt(fromHub);
        const double outer = radius + settings.pitch / 2, hub = settings.hubDiameter / 2;
        EXPECT_NEAR(std::numbers::pi * (outer * outer - hub * hub) / settings.pitch, fromHub, 2 * std::numbers::pi * radius)
            << fromHub;
    }
    EXPECT_NEAR(pack.RadiusAt(540e6), 83150, 100);  // 7" reel: a full 540 m pack of 35 um
}

// A fast wind on a link with room for 200 lines a second: no more lines
// than that, the last count always sent, and each reel pulse a line of
// its own with the count at it.
TEST(SimulatedDeckTest, BoardMergesLinesInAFastWind)
{
    Deck::Settings settings;
    settings.board.linesPerSecond = 200;
    Deck deck(settings);
    deck.Command(TransportCommand::WindForward, 0);
    std::vector<SimulatedLine> lines = RunTo(deck, 60);
    ASSERT_GT(deck.Truth().speed, 3e6);
    deck.Command(TransportCommand::Stop, 60);
    lines = RunTo(deck, 65, lines);
    ASSERT_TRUE(deck.Truth().standing);
    // At most one line per 5 ms left the board, each 1-16 ms late.
    EXPECT_LE(static_cast<double>(lines.size()), 65 * 200 + 1);
    EXPECT_GT(static_cast<double>(lines.size()), 55 * 200);
    EXPECT_EQ(lines.back().count, deck.Truth().rollerCount);
    uint32_t turns = 0;
    int pulseLines = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_GE(lines[i].arrivalSeconds, lines[i - 1].arrivalSeconds);
        if (lines[i].reelTurns && *lines[i].reelTurns != turns) {
            EXPECT_EQ(*lines[i].reelTurns, turns + 1) << "a pulse without its own line";
            turns = *lines[i].reelTurns;
            ++pulseLines;
        }
    }
    EXPECT_EQ(pulseLines, static_cast<int>(std::floor(deck.Truth().reelTurns - settings.reelPulsePhase)) + 1);
}

// One Hall switch: going back, the reel passes it where it passed going
// forward, so the count at the pulses back is the count at those forward.
// Regression: a tape standing on an event's boundary that starts back
// passed it at a time of 0 / 0, and its line came stamped from the
// board's start, seconds before the key.
TEST(SimulatedDeckTest, FirstLineBackFromStandingArrivesAfterTheKey)
{
    for (const TransportCommand key : {TransportCommand::WindBack, TransportCommand::WindForward}) {
        Deck::Settings settings;
        settings.startPosition = 300e6;  // um: room both ways
        Deck deck(settings);
        std::vector<SimulatedLine> lines = RunTo(deck, 0.5);
        deck.Command(key, 0.5);
        lines = RunTo(deck, 1.0);
        ASSERT_FALSE(lines.empty());
        for (const SimulatedLine& line : lines)
            EXPECT_GT(line.arrivalSeconds, 0.5) << line.count;
    }
}

TEST(SimulatedDeckTest, ReelPulsesAtTheSamePlaceBothWays)
{
    Deck::Settings settings;
    settings.board.jitterMicros = 0;
    Deck deck(settings);
    deck.Command(TransportCommand::Play, 0);
    deck.Command(TransportCommand::Stop, 20);
    deck.Command(TransportCommand::WindBack, 21);
    deck.Command(TransportCommand::Stop, 21.5);
    const std::vector<SimulatedLine> lines = RunTo(deck, 25);
    std::vector<int64_t> forward, back;
    std::optional<uint32_t> turns;
    bool reversed = false;
    for (const SimulatedLine& line : lines) {
        if (line.arrivalSeconds > 21)
            reversed = true;
        if (line.reelTurns && line.reelTurns != turns)
            (reversed ? back : forward).push_back(line.count);
        turns = line.reelTurns;
    }
    ASSERT_GE(forward.size(), 3u);
    ASSERT_GE(back.size(), 1u);
    // The last forward pulse is the first passed back, an event apart at most.
    EXPECT_NEAR(static_cast<double>(back.front()), static_cast<double>(forward.back()), 1);
}

// The board's clock: off by its ppm, in steps of 4 us, wrapping at 2^32.
TEST(SimulatedDeckTest, BoardClockRunsOffByItsPpmAndWraps)
{
    SensorBoard::Settings settings;
    settings.clockPpm = 3000;
    settings.clockOffset = 4294000000u;
    const SensorBoard board(settings);
    const uint32_t elapsed = board.Micros(100) - board.Micros(0);  // wraps, unsigned
    EXPECT_NEAR(elapsed, 100e6 * 1.003, 4);
    EXPECT_LT(board.Micros(100), settings.clockOffset);
    EXPECT_EQ(board.Micros(0.000005) % 4, 0u);
}

// The roller's and the board's faults on demand: a slip leaves the count
// short by the tape that passed, lost events by their number, a board
// wired backwards counts down, a 32-bit register wraps, and every Nth
// line goes bare.
TEST(SimulatedDeckTest, FaultsOnDemand)
{
    constexpr double Event = 37900 * std::numbers::pi / 20;  // um of tape an event
    struct Case {
        const char* name;
        double slip;          // um
        int64_t lost;         // events
        bool backwards, wraps;
        int64_t startCount;
        int bareEvery;
        double shortBy;       // events the last count is short of the roller's run
    };
    const Case cases[] = {
        {"even", 0, 0, false, false, 0, 0, 0},
        {"slip of 100 mm", 100000, 0, false, false, 0, 0, 100000 / Event},
        {"7 events lost", 0, 7, false, false, 0, 0, 7},
        {"wired backwards", 0, 0, true, false, 0, 0, 0},
        {"32-bit count", 0, 0, false, true, 2147483600, 0, 0},
        {"every 3rd bare", 0, 0, false, false, 0, 3, 0},
    };
    for (const Case& c : cases) {
        Deck::Settings settings;
        settings.board.wiredBackwards = c.backwards;
        settings.board.countWraps32 = c.wraps;
        settings.board.startCount = c.startCount;
        settings.board.bareEvery = c.bareEvery;
        Deck deck(settings);
        deck.Command(TransportCommand::Play, 0);
        deck.Slip(c.slip, 2);
        deck.LoseEvents(c.lost, 3);
        deck.Command(TransportCommand::Stop, 10);
        const std::vector<SimulatedLine> lines = RunTo(deck, 11);
        // The tape's run in events, as an even roller that never slipped counts it.
        const double run = deck.Truth().position / Event;
        int64_t last = lines.back().count - c.startCount;
        if (c.wraps)
            last = static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(lines.back().count) -
                                                             static_cast<uint32_t>(c.startCount)));
        EXPECT_NEAR(static_cast<double>(c.backwards ? -last : last), run - c.shortBy, 1.01) << c.name;
        if (c.wraps) {
            EXPECT_LT(lines.back().count, 0) << c.name;
        }
        int bare = 0;
        for (const SimulatedLine& line : lines) {
            if (!line.boardMicroseconds) {
                ++bare;
                EXPECT_FALSE(line.reelTurns) << c.name;
            }
        }
        // The first line counts as a count line too.
        const int expectedBare = c.bareEvery > 0 ? static_cast<int>(lines.size()) / c.bareEvery : 0;
        EXPECT_NEAR(bare, expectedBare, 2) << c.name;
    }
}

// A script runs its actions in turn: a stop waits for the tape to stand,
// "to the end" for the supply reel to empty.
// The wavering tape's run, worked by hand: over whole periods the wow
// and the flutter add nothing; half a wow period in (1 s at 0.5 Hz) the
// tape is ahead by speed * wow * 2 / (2 pi 0.5 Hz) = 190500 * 0.01 / pi.
TEST(SimulatedDeckTest, WaveringTapeRunsItsMeanOverWholePeriods)
{
    WaveringTape tape;
    tape.wow = 0.005;
    tape.flutter = 0.002;
    tape.flutterHz = 25;
    EXPECT_NEAR(tape.Run(2), 381000, 1e-6);
    EXPECT_NEAR(tape.Run(1), 190500 + 190500 * 0.01 / std::numbers::pi, 1e-6);  // 25 Hz: 25 whole periods
    EXPECT_NEAR(tape.Run(0.02), 190500 * (0.02 + 0.002 * 2 / (2 * std::numbers::pi * 25) +
                                           0.005 * (1 - std::cos(2 * std::numbers::pi * 0.5 * 0.02)) / std::numbers::pi),
                1e-6);  // half a flutter period
}

// The counts of a tape at 1,300 a second: an even board sends each at its
// edge, the edges evenly spaced; a real one merges them (its link takes
// 400 lines a second), each line late by its way and the USB's 1 to 16 ms,
// its time the edge's on a clock 300 ppm fast.
TEST(SimulatedDeckTest, WaveringRunSendsEachCountEvenlyOrAsABoardDoes)
{
    constexpr double CountsPerSecond = 1300;
    WaveringRun::Settings settings;
    settings.tape.speed = CountsPerSecond * std::numbers::pi * 37900 / 20;
    settings.board = EvenBoard();
    std::vector<double> edges;
    std::vector<SimulatedLine> lines;
    WaveringRun even(settings);
    even.RunUntil(
        1.0005,  // the 1,300th count's line in, the 1,301st not yet
        [&](const SimulatedLine& line) { lines.push_back(line); },
        [&](double seconds, int64_t count) {
            EXPECT_EQ(count, static_cast<int64_t>(edges.size()) + 1);
            edges.push_back(seconds);
        });
    ASSERT_EQ(edges.size(), 1300u);
    ASSERT_EQ(lines.size(), edges.size() + 1);  // the start's count, then one a count
    EXPECT_EQ(lines[0].count, 0);
    for (size_t i = 0; i < edges.size(); ++i) {
        EXPECT_NEAR(edges[i], static_cast<double>(i + 1) / CountsPerSecond, 1e-9) << i;
        EXPECT_EQ(lines[i + 1].count, static_cast<int64_t>(i + 1));
        EXPECT_NEAR(lines[i + 1].arrivalSeconds, edges[i], 1e-6) << i;
    }

    settings.board = SensorBoard::Settings{};
    settings.board.clockPpm = 300;
    settings.tape.wow = 0.005;
    edges.clear();
    lines.clear();
    WaveringRun deck(settings);
    deck.RunUntil(
        1, [&](const SimulatedLine& line) { lines.push_back(line); },
        [&](double seconds, int64_t) { edges.push_back(seconds); });
    ASSERT_GT(lines.size(), 300u);
    EXPECT_LE(lines.size(), 401u);  // merged: about three counts a line
    for (size_t i = 1; i < lines.size(); ++i) {
        const SimulatedLine& line = lines[i];
        ASSERT_GT(line.count, lines[i - 1].count);
        ASSERT_LE(line.count, static_cast<int64_t>(edges.size()));
        const double edge = edges[static_cast<size_t>(line.count) - 1];
        // Sent within a line's time of its edge, 2.5 ms on the wire, 1 to
        // 16 ms through USB, and never before the line ahead of it.
        EXPECT_GE(line.arrivalSeconds - edge, 0.0035) << i;
        EXPECT_LE(line.arrivalSeconds, std::max(edge + 0.021, lines[i - 1].arrivalSeconds)) << i;
        ASSERT_TRUE(line.boardMicroseconds);
        const double board = (static_cast<double>(*line.boardMicroseconds) - 7e6) / 1e6;
        EXPECT_NEAR(board, edge * (1 + 300e-6), 12e-6) << i;  // 4 us steps, 8 us interrupts
    }
}

TEST(SimulatedDeckTest, ScenarioRunsToTheEnd)
{
    Deck::Settings settings;
    settings.supply.length = 20e6;  // 20 m
    Deck deck(settings);
    ScenarioRun run(deck, ParseScenario("play 10, stop, forward to the end").actions);
    run.RunUntil(10.099, {});
    EXPECT_EQ(run.Action(), 1u);
    // 0.3 s of ramp lose 0.15 s of play; 0.1 s of stop add 0.05 s.
    EXPECT_NEAR(deck.Truth().position, (10 - 0.15 + 0.05) * 190500, 2000);
    run.RunUntil(10.2, {});
    EXPECT_EQ(run.Action(), 2u);
    run.RunUntil(60, {});
    EXPECT_TRUE(run.Done());
    EXPECT_EQ(deck.Truth().remaining, 0);
    EXPECT_TRUE(deck.Truth().standing);
}

}  // namespace
}  // namespace reelwise::sim

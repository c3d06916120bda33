// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The deck's state: what moves the tape moves the counter and the marks
// alike, what moves the display moves no mark, and the watchers are told.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>

#include "counter/CounterConstants.h"
#include "deck/TapeDeck.h"
#include "tape/TapeTexts.h"
#include "runtime/Exception.h"
#include "ReelScript.h"

namespace reelwise {
namespace {

TEST(TapeDeckTest, TheSensorsCountsMoveTheTapeAndTheMeter)
{
    TapeDeck deck;
    int told = 0;
    const int id = deck.Watch([&] { ++told; });
    const auto start = TapeDeck::Clock::now();
    // A board at 19.05 cm/s on the 37.9 mm roller: an event every 31.25 ms
    // by its own clock.
    for (int64_t i = 0; i <= 100; ++i) {
        SensorCount count{1000 + i, i == 0, static_cast<uint32_t>(i * 31250), start};
        deck.TakeSensorCount(count, cmSigned6);
    }
    EXPECT_EQ(deck.Marks().Here(), 100);
    EXPECT_EQ(deck.CounterState().FEvents, 100);
    const SpeedReading reading = deck.Speed(start);
    ASSERT_TRUE(reading.measured);
    EXPECT_EQ(reading.motion, TapeMotion::Playing);
    EXPECT_NEAR(reading.deviationPercent, 0, reading.uncertaintyPercent + 0.1);
    // The board begins anew: no jump of the tape.
    deck.TakeSensorCount({5, true, 0u, start}, cmSigned6);
    EXPECT_EQ(deck.Marks().Here(), 100);
    deck.Changed();
    EXPECT_EQ(told, 1);
    deck.Unwatch(id);
    deck.Changed();
    EXPECT_EQ(told, 1);
}

TEST(TapeDeckTest, AFailingStepMovesTheTapeAsItMovesTheCount)
{
    TapeDeck deck;
    deck.CounterState().FSpeed = 0;  // the reading fails after the count moved
    EXPECT_THROW(deck.StepEvents(3, cmSigned6), EDivByZero);
    deck.TakeSensorCount({0, true}, cmSigned6);
    EXPECT_THROW(deck.TakeSensorCount({7, false}, cmSigned6), EDivByZero);
    EXPECT_EQ(deck.CounterState().FEvents, 10);
    EXPECT_EQ(deck.Marks().Here(), 10);
}

TEST(TapeDeckTest, StepsMoveMarksResetsAndTypedCountsDoNot)
{
    TapeDeck deck;
    deck.CounterState().FStep = 1000;
    deck.StepLarge(1, cmSigned6);
    deck.StepEvents(-1, cmSigned6);
    EXPECT_EQ(deck.Marks().Here(), 999);
    // What moves the display alone: a typed count, Ovf, a new roller.
    deck.ApplyEvents(5, cmSigned6);
    deck.ForceOverflow(cmSigned6);
    deck.ApplyDiameter(40, cmSigned6);
    EXPECT_EQ(deck.CounterState().FDiameter, 40000u);
    EXPECT_EQ(deck.Marks().Here(), 999);
    deck.ApplyDiameter(37.9, cmSigned6);
    deck.ResetCounter();
    EXPECT_EQ(deck.Marks().Marks()[0].events, 999);
    // The display at a mark: the counter stepped there by its own rules.
    deck.Marks().Add();
    deck.StepEvents(20, cmSigned6);
    EXPECT_EQ(deck.ReadingAt(999, cmSigned6), 0);
    EXPECT_EQ(deck.ReadingAt(deck.Marks().Here(), cmSigned6), deck.CounterState().FReading);
    EXPECT_EQ(deck.ReadingAt(deck.Marks().Here() + (int64_t{1} << 32), cmSigned6), std::nullopt);
    // A run for calibration.
    EXPECT_EQ(deck.RunEvents(), std::nullopt);
    deck.StartRun();
    deck.StepEvents(-7, cmSigned6);
    EXPECT_EQ(deck.RunEvents(), -7);
}

// Lines of a board with a reel sensor into the deck, as its sensor link
// hands them over: its count (which the board may send as a 32-bit
// register, wrapping), its time, and the reel's turns, each shifted on by
// what a board that played a tape before had reached.
struct DeckBoard {
    TapeDeck& deck;
    TapeDeck::Clock::time_point start = TapeDeck::Clock::now();
    int64_t countFrom = 0;
    uint32_t turnsFrom = 0;
    double secondsFrom = 0;
    bool wraps32 = false;
    bool first = true;
    int64_t lastCount = 0;
    uint32_t lastTurns = 0;
    double lastSeconds = 0;
    int outside = 0, known = 0;

    void Take(const reelscript::BoardLine& line)
    {
        lastCount = countFrom + line.count;
        lastSeconds = secondsFrom + line.seconds;
        if (line.turns)
            lastTurns = turnsFrom + *line.turns;
        const int64_t sent = wraps32 ? static_cast<int64_t>(static_cast<uint32_t>(lastCount)) : lastCount;
        SensorCount count{sent, first, SimulatedTapeMicroseconds(lastSeconds),
                          start + std::chrono::microseconds(static_cast<int64_t>(lastSeconds * 1e6) + 3000),
                          line.turns ? std::optional<uint32_t>(lastTurns) : std::nullopt};
        first = false;
        deck.TakeSensorCount(count, cmSigned6);
        const ReelEstimate e = deck.ReelRemaining();
        if (e.state == ReelEstimate::State::Known) {
            ++known;
            outside += std::abs(e.remaining - line.truth) > e.remainingUncertainty ? 1 : 0;
        }
    }
    // The board's time: a 32-bit register of microseconds.
    static uint32_t SimulatedTapeMicroseconds(double seconds)
    {
        return static_cast<uint32_t>(std::fmod(std::floor(seconds * 1e6), 4294967296.0));
    }
    // The next tape goes on where this one left the board.
    void NextTape()
    {
        countFrom = lastCount - 1000;
        turnsFrom = lastTurns;
        secondsFrom = lastSeconds + 30;
    }
};

// A new tape: its marks cleared, its supply reel measured anew, and the
// old reel's faults gone. The new reel's first pulses, a turn of another
// pack, are no slip (they were, while the old pack was kept); the faults'
// reset keeps the pack measured.
TEST(TapeDeckTest, ANewTapeMeasuresItsReelAnewWithoutASlip)
{
    TapeDeck deck;
    deck.TapePlan().hubDiameter = 60000;
    DeckBoard board{deck};
    const reelscript::WoundPack first{60000, 85000, 35}, second{60000, 70000, 18, 0, 0, 0.8};
    reelscript::PlayScript(reelscript::PackModel(first),
                           {reelscript::Play(200), reelscript::Slip(100000), reelscript::Play(60)},
                           [&](const reelscript::BoardLine& line) { board.Take(line); });
    EXPECT_EQ(deck.Reel().Faults().offTrend, 1);
    ASSERT_EQ(deck.ReelRemaining().state, ReelEstimate::State::Known);
    deck.ResetReelFaults();
    EXPECT_EQ(deck.Reel().Faults().Total(), 0);
    EXPECT_EQ(deck.ReelRemaining().state, ReelEstimate::State::Known);  // the pack stays measured
    EXPECT_EQ(board.outside, 0);

    deck.Marks().Add();
    deck.NewTape();
    EXPECT_EQ(deck.Marks().Marks().size(), 1u);
    EXPECT_EQ(deck.Marks().Marks()[0].events, deck.Marks().Here());
    EXPECT_EQ(deck.Reel().Faults().Total(), 0);
    EXPECT_EQ(deck.ReelRemaining().state, ReelEstimate::State::Learning);
    EXPECT_EQ(deck.ReelRemaining().turns, 0);
    board.NextTape();
    board.outside = board.known = 0;
    reelscript::PlayScript(reelscript::PackModel(second), {reelscript::Play(200)},
                           [&](const reelscript::BoardLine& line) { board.Take(line); });
    EXPECT_EQ(deck.Reel().Faults().Total(), 0);
    const ReelEstimate e = deck.ReelRemaining();
    ASSERT_EQ(e.state, ReelEstimate::State::Known);
    EXPECT_NEAR(e.thickness, 18, 0.5);
    EXPECT_GT(board.known, 100);
    EXPECT_EQ(board.outside, 0);
}

// A board whose count register wraps at 32 bits: the count that wraps is
// a new reference to the deck, and the tape's place loses that line's
// event. The supply reel sees the event lost as a slip, counts it, and its
// figure holds within its uncertainty.
TEST(TapeDeckTest, ABoardCountWrappingAt32BitsIsAbsorbed)
{
    TapeDeck deck;
    deck.TapePlan().hubDiameter = 60000;
    DeckBoard board{deck};
    board.wraps32 = true;
    // 200 s at 19.05 cm/s is some 6400 events of the 37.9 mm roller.
    board.countFrom = (int64_t{1} << 32) - 1000 - 6400;
    reelscript::PlayScript(reelscript::PackModel({60000, 85000, 35}), {reelscript::Play(320)},
                           [&](const reelscript::BoardLine& line) { board.Take(line); });
    EXPECT_EQ(deck.Reel().Faults().Total(), 1) << ReelFaultsText(deck.Reel().Faults());
    EXPECT_EQ(deck.ReelRemaining().state, ReelEstimate::State::Known);
    EXPECT_GT(board.known, 5000);
    EXPECT_EQ(board.outside, 0);
}

}  // namespace
}  // namespace reelwise

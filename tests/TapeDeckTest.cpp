// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The deck's state: what moves the tape moves the counter and the marks
// alike, what moves the display moves no mark, and the watchers are told.
#include <gtest/gtest.h>

#include <chrono>

#include "counter/CounterConstants.h"
#include "deck/TapeDeck.h"
#include "runtime/Exception.h"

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

}  // namespace
}  // namespace reelwise

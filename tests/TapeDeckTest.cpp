// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The deck's state: what moves the tape moves the counter and the marks
// alike, what moves the display moves no mark, and the watchers are told.
#include <gtest/gtest.h>

#include <chrono>

#include "counter/CounterConstants.h"
#include "deck/TapeDeck.h"
#include "tape/PlanValues.h"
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
    deck.AddMark();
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

// A user's edits of the marks and the plan: each tells every watcher
// once, an edits watcher too; a refused one or the same plan again tells no
// one. The start is a mark's identity: deleting a mark before it keeps it.
TEST(TapeDeckTest, EditsTellOnceAndTheStartIsAMarksIdentity)
{
    TapeDeck deck;
    int told = 0, edits = 0;
    deck.Watch([&] { ++told; });
    deck.WatchEdits([&] { ++edits; });
    deck.StepEvents(100, cmSigned6);
    EXPECT_EQ(edits, 0);  // the tape moved: nothing the file keeps
    const int32_t first = deck.AddMark().value();
    deck.StepEvents(100, cmSigned6);
    const int32_t second = deck.AddMark().value();
    EXPECT_EQ(edits, 2);
    EXPECT_TRUE(deck.ChooseStart(second));
    EXPECT_TRUE(deck.ChooseLength(548640000));
    EXPECT_EQ(edits, 4);
    EXPECT_TRUE(deck.ChooseLength(548640000));  // the same again
    EXPECT_EQ(edits, 4);

    // The mark before the start goes: the start stays on its mark.
    EXPECT_TRUE(deck.DeleteMark(first));
    EXPECT_EQ(deck.TapePlan().startMark, second);
    EXPECT_EQ(deck.Remaining()->metrage, 548640000);  // the tape is at the start mark
    // The start mark itself goes: the tape starts at the zero mark.
    EXPECT_TRUE(deck.DeleteMark(second));
    EXPECT_EQ(deck.TapePlan().startMark, TapeMarks::ZeroId);
    EXPECT_EQ(edits, 6);

    // Refused: no change, no notice.
    const TapeDeck::Plan before = deck.TapePlan();
    const int toldBefore = told;
    EXPECT_FALSE(deck.ChooseStart(second));
    EXPECT_FALSE(deck.ChooseLength(-1));
    EXPECT_FALSE(deck.ChooseLength(MaxTapeLength + 1));
    EXPECT_FALSE(deck.ChooseRecording(0));
    EXPECT_FALSE(deck.ChooseRecording(MaxRecordingTenths + 1));
    EXPECT_FALSE(deck.ChooseHub(MaxHubDiameter + 1, true));
    EXPECT_FALSE(deck.DeleteMark(TapeMarks::ZeroId));
    EXPECT_FALSE(deck.RenameMark(second, "gone"));
    EXPECT_EQ(deck.TapePlan(), before);
    EXPECT_EQ(told, toldBefore);
    EXPECT_EQ(edits, 6);
}

// A typed hub keeps a calliper's tolerance, also at a common reel's size.
TEST(TapeDeckTest, ATypedHubKeepsItsOwnTolerance)
{
    TapeDeck deck;
    EXPECT_EQ(deck.HubToleranceNow(), 3000u);  // a 7" plastic reel's
    ASSERT_TRUE(deck.ChooseHub(60000, true));
    EXPECT_EQ(deck.HubToleranceNow(), TypedHubTolerance);
    ASSERT_TRUE(deck.ChooseHub(60000, false));
    EXPECT_EQ(deck.HubToleranceNow(), 3000u);
}

// What the settings file kept: a start no mark has, or a value out of its
// range, reads as not given; restoring tells the watchers, not as an edit.
TEST(TapeDeckTest, ARestoredTapeHoldsOnlyWhatItCanTake)
{
    TapeDeck deck;
    int edits = 0;
    deck.WatchEdits([&] { ++edits; });
    TapeDeck::Plan plan;
    plan.length = int64_t{1} << 62;
    plan.startMark = 4;
    plan.recordingTenths = -5;
    plan.hubDiameter = 1;
    deck.RestoreTape(10, {{"Zero", 0, 0}, {"Coda", 5, 3}}, plan);
    EXPECT_EQ(deck.TapePlan(), TapeDeck::Plan{});
    plan = {548640000, 3, 27300, 114300, true};
    deck.RestoreTape(10, {{"Zero", 0, 0}, {"Coda", 5, 3}}, plan);
    EXPECT_EQ(deck.TapePlan(), plan);
    EXPECT_EQ(edits, 0);
}

}  // namespace
}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The tape beside the counter: marks and distances, the tape that remains,
// a roller calibrated from a run, the speed meter against a simulated tape
// that runs off its speed, and the texts they read as. Every figure worked
// out by hand from the counter's metrage: trunc(events * d * 314158 / 2e6).
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "counter/Counter.h"
#include "tape/RunCalibration.h"
#include "tape/SensorClock.h"
#include "tape/SimulatedTape.h"
#include "tape/SpeedMeter.h"
#include "tape/TapeLength.h"
#include "tape/TapeMarks.h"
#include "tape/TapeTexts.h"

namespace reelwise {
namespace {

TEST(TapeMetrageTest, IsTheCountersMetrageBeyondThirtyTwoBits)
{
    Counter counter;
    for (const int32_t events : {1, -1, 20, -20, 16797, 2147483647, -2147483647 - 1})
        EXPECT_EQ(MetrageOfEvents(events, counter.FDiameter), counter.EventsToMetrage(events)) << events;
    // 2^36 events of the largest roller: 2^36 * 65535000 * 314158 / 2e6,
    // worked out in 128 bits.
    EXPECT_EQ(MetrageOfEvents(int64_t{1} << 36, 65535000), 707410131481043927);
    EXPECT_EQ(MetrageOfEvents(-20, 37900), -119065);
}

TEST(TapeMarksTest, NamesMarksAfterTheHighestAndKeepsTheZeroMark)
{
    TapeMarks marks;
    marks.Move(500);
    EXPECT_EQ(marks.Add(), 1u);
    marks.Move(-200);
    EXPECT_EQ(marks.Add(), 2u);
    EXPECT_TRUE(marks.Remove(1));
    marks.Add();  // "Mark 2" is there: the next is 3
    ASSERT_EQ(marks.Marks().size(), 3u);
    EXPECT_EQ(marks.Marks()[0], (Mark{"Zero", 0}));
    EXPECT_EQ(marks.Marks()[1], (Mark{"Mark 2", 300}));
    EXPECT_EQ(marks.Marks()[2], (Mark{"Mark 3", 300}));
    EXPECT_FALSE(marks.Rename(0, "Start"));
    EXPECT_FALSE(marks.Remove(0));
    EXPECT_FALSE(marks.Rename(1, ""));
    EXPECT_FALSE(marks.Remove(3));
    EXPECT_TRUE(marks.Rename(1, "Chorus"));
    EXPECT_EQ(marks.Marks()[1].name, "Chorus");

    marks.ZeroHere();
    EXPECT_EQ(marks.Marks()[0].events, 300);
    marks.NewTape();
    EXPECT_EQ(marks.Marks(), (std::vector<Mark>{{"Zero", 300}}));
}

TEST(TapeMarksTest, HoldsThePositionWhereItsMetrageStaysExact)
{
    TapeMarks marks;
    marks.Move(INT64_MAX);
    EXPECT_EQ(marks.Here(), TapeMarks::MaxEvents);
    marks.Move(INT64_MIN);
    marks.Move(INT64_MIN);
    EXPECT_EQ(marks.Here(), -TapeMarks::MaxEvents);
    marks.Restore(INT64_MAX, {{"anything", INT64_MIN}, {"Mark 1", 5}});
    EXPECT_EQ(marks.Here(), TapeMarks::MaxEvents);
    EXPECT_EQ(marks.Marks()[0], (Mark{"Zero", -TapeMarks::MaxEvents}));
    // The farthest distance there is stays exact and defined.
    const Distance far = DistanceBetween(-TapeMarks::MaxEvents, TapeMarks::MaxEvents, 65535000, 1);
    EXPECT_EQ(far.metrage, 1414820262962087854);
    marks.Restore(7, {});
    EXPECT_EQ(marks.Marks(), (std::vector<Mark>{{"Zero", 7}}));
}

TEST(TapeMarksTest, DistancesAreTheCountersMetrageAndPlayingTime)
{
    struct Case {
        int64_t from, to;
        uint32_t diameter;
        int32_t speed;
        int64_t metrage;
        std::optional<int64_t> tenths;
    };
    const Case cases[] = {
        {0, 1000, 37900, 19050, 5953294, 312},     // 5.953294 m ahead, 31.25 s: 31.2
        {1000, 0, 37900, 19050, -5953294, -312},   // behind, truncated toward zero alike
        {0, 1000, 37900, 9525, 5953294, 625},      // 62.502 s at 9.525 cm/s
        {0, 1000, 37900, 0, 5953294, std::nullopt},  // no speed, no time
        {0, 1000, 0, 19050, 0, 0},                 // no roller, no length
        {-3, 3, 40000, 38100, 37698, 0},           // 6 events of 40 mm: 37698.96 um
    };
    for (const Case& c : cases) {
        const Distance d = DistanceBetween(c.from, c.to, c.diameter, c.speed);
        EXPECT_EQ(d.metrage, c.metrage) << c.from << " -> " << c.to;
        EXPECT_EQ(d.tenths, c.tenths) << c.from << " -> " << c.to;
    }
}

TEST(TapeLengthTest, RemainingIsTheLengthLessTheTapeRunSinceTheStart)
{
    // 7" long play: 1800 ft = 548.64 m. 10000 events of 37.9 mm run: 59532941 um.
    const RemainingTape seven = Remaining(548640000, 0, 10000, 37900, 19050, 25674);
    EXPECT_EQ(seven.metrage, 489107059);
    EXPECT_EQ(seven.tenths, 25674);  // 2567.4 s
    EXPECT_EQ(seven.fits, true);
    EXPECT_EQ(Remaining(548640000, 0, 10000, 37900, 19050, 25675).fits, false);
    // The start a mark at 2000: 8000 events run.
    EXPECT_EQ(Remaining(548640000, 2000, 10000, 37900, 19050).metrage, 548640000 - 47626352);
    // Past the end: negative; no speed: no time and no answer to fitting.
    EXPECT_LT(Remaining(1000000, 0, 10000, 37900, 19050).metrage, 0);
    const RemainingTape stopped = Remaining(1000000, 0, 0, 37900, 0, 10);
    EXPECT_EQ(stopped.tenths, std::nullopt);
    EXPECT_EQ(stopped.fits, std::nullopt);
}

TEST(TapeLengthTest, CommonLengthsAreTheBoxesFeet)
{
    int64_t sevenLongPlay = 0;
    for (const CommonTapeLength& length : CommonTapeLengths()) {
        if (std::string(length.reel) == "7\"" && std::string(length.kind) == "long play")
            sevenLongPlay = length.Micrometres();
    }
    EXPECT_EQ(sevenLongPlay, 548640000);
    EXPECT_EQ(CommonTapeLengths().size(), 9u);
}

TEST(RunCalibrationTest, FindsTheDiameterThatMakesTheCountSayTheLength)
{
    // 1000 events over 5.9 m: 37.561 mm gives 5900044 um, 37.560 mm
    // 5899887; 37.9 mm said 5953294, 0.9033 % too much.
    const RunCalibration run = CalibrateFromRun(1000, 5900000, 37900);
    EXPECT_TRUE(run.withinReach);
    EXPECT_EQ(run.newDiameter, 37561u);
    EXPECT_EQ(run.newMetrage, 5900044);
    EXPECT_EQ(run.oldMetrage, 5953294);
    EXPECT_NEAR(run.errorPercent, 0.90329, 1e-4);
    // A run back measures the same.
    EXPECT_EQ(CalibrateFromRun(-1000, 5900000, 37900).newDiameter, 37561u);
    // A timed run: 30.971 s at 19.05 cm/s is 5899975.5 um, whose nearest
    // metrage is 5899887 (37.560 mm) at 88.5, against 5900044 at 68.5.
    EXPECT_EQ(CalibrateFromTimedRun(1000, 30971, 19050, 37900).newDiameter, 37561u);
    // What no run calibrates.
    for (const RunCalibration& none :
         {CalibrateFromRun(0, 5900000, 37900), CalibrateFromRun(1000, 0, 37900),
          CalibrateFromRun(int64_t{1} << 31, 5900000, 37900), CalibrateFromTimedRun(1000, 1000, 0, 37900),
          CalibrateFromTimedRun(1000, INT64_MAX, 19050, 37900)})
        EXPECT_FALSE(none.withinReach);
}

TEST(RunCalibrationTest, ASimulatedRunGivesBackTheTrueRollerToWhatTheCountResolves)
{
    // A 37.9 mm roller runs 100 m; the counter believes 40 mm.
    Counter truth;
    const SimulatedTape tape(truth, 100000000, 19050, 0, false, 0);
    const int64_t events = tape.CountAt(tape.Duration());
    const RunCalibration run = CalibrateFromRun(events, 100000000, 40000);
    ASSERT_TRUE(run.withinReach);
    // The count drops at most one event: the diameter is off by at most
    // d / events, and one micrometre of the search's own step.
    EXPECT_LE(std::abs(int64_t{run.newDiameter} - 37900), 37900 / events + 1);
    EXPECT_NEAR(run.errorPercent, 100.0 * (40000 - 37900) / 37900, 0.01);
}

// The board's time for each count of a simulated tape, through the clock,
// into the meter, as `listen` feeds it.
SpeedReading PlayedFor(double seconds, int32_t speed, double drift, bool back, double window,
                       int32_t selected, uint32_t diameter = 40000)
{
    Counter roller;
    roller.FDiameter = diameter;
    const SimulatedTape tape(roller, INT64_C(1) << 40, speed, drift, back, 0);
    SpeedMeter meter(window);
    SensorClock clock;
    std::optional<int64_t> last;
    for (double t = 0; t <= seconds; t += 1.0 / 1300) {
        const int64_t count = tape.CountAt(t);
        if (last == count)
            continue;
        last = count;
        // The arrival lags by a few milliseconds; the board's time does not.
        meter.Add(clock.TimeOf(t + 0.003, tape.EdgeMicrosecondsAt(t)), count);
    }
    return meter.Read(clock.Now(seconds + 0.003), diameter, selected);
}

TEST(SpeedMeterTest, ReadsADriftWithinItsUncertaintyAtEachSpeed)
{
    for (const int32_t speed : {4762, 9525, 19050, 38100}) {
        for (const double drift : {0.5, -1.0}) {
            // A minute's window: 4.76 cm/s turns a 40 mm roller 7.6 events a second.
            const SpeedReading reading = PlayedFor(65, speed, drift, false, 60, speed);
            ASSERT_TRUE(reading.measured) << speed << " " << drift;
            EXPECT_EQ(reading.motion, TapeMotion::Playing) << speed << " " << drift;
            EXPECT_NEAR(reading.deviationPercent, drift, reading.uncertaintyPercent) << speed;
            EXPECT_LT(reading.uncertaintyPercent, 0.25) << speed;
        }
    }
}

TEST(SpeedMeterTest, ResolvesOneEventOverTheWindow)
{
    // 40 mm at 19.05 cm/s is 30.3 events a second: one event in 60 s is
    // 0.055 %, which the board's exact times do not better.
    const SpeedReading reading = PlayedFor(70, 19050, 0, false, 60, 19050);
    ASSERT_TRUE(reading.measured);
    EXPECT_NEAR(reading.uncertaintyPercent, 0.055, 0.005);
    EXPECT_NEAR(reading.deviationPercent, 0, 0.01);
}

TEST(SpeedMeterTest, TellsWindsAndAStandingTape)
{
    // 3 m/s forward and back: no nominal speed.
    const SpeedReading forward = PlayedFor(3, 300000, 0, false, 1, 19050);
    EXPECT_EQ(forward.motion, TapeMotion::WindingForward);
    EXPECT_NEAR(forward.micrometresPerSecond, 3e6, 3e6 * forward.uncertaintyPercent / 100);
    const SpeedReading back = PlayedFor(3, 300000, 0, true, 1, 19050);
    EXPECT_EQ(back.motion, TapeMotion::WindingBack);
    EXPECT_NEAR(back.micrometresPerSecond, -3e6, 3e6 * back.uncertaintyPercent / 100);

    SpeedMeter meter(10);
    EXPECT_EQ(meter.Read(0, 40000, 19050).motion, TapeMotion::Unknown);
    for (int i = 0; i < 3; ++i)
        meter.Add(i * 0.1, i);
    // Three counts are no speed.
    EXPECT_FALSE(meter.Read(0.25, 40000, 19050).measured);
    EXPECT_EQ(meter.Read(0.25, 40000, 19050).motion, TapeMotion::Unknown);
    // A second without an event: standing.
    EXPECT_EQ(meter.Read(1.2, 40000, 19050).motion, TapeMotion::Standing);
    EXPECT_EQ(SpeedLine(meter.Read(1.2, 40000, 19050)), "standing");
}

TEST(SpeedMeterTest, KeepsItsCostBoundedAndTakesOddInput)
{
    SpeedMeter meter(0);  // held to the shortest window
    EXPECT_EQ(meter.Window(), SpeedMeter::ShortestWindow);
    meter.SetWindow(1e9);
    EXPECT_EQ(meter.Window(), SpeedMeter::LongestWindow);
    meter.SetWindow(std::nan(""));
    EXPECT_EQ(meter.Window(), 10);
    // Extreme positions and a clock that goes back: no overflow, a new start.
    meter.Add(0, INT64_MAX);
    meter.Add(0.1, INT64_MIN);
    meter.Add(0.05, 0);
    meter.Add(std::nan(""), 5);
    EXPECT_EQ(meter.Read(0.06, 65535000, 19050).samples, 1);
    // A second of counts at 20 kHz keeps a few hundred.
    for (int i = 0; i < 20000; ++i)
        meter.Add(1 + i / 20000.0, i);
    EXPECT_LE(meter.Read(2, 40000, 19050).samples, 2 * SpeedMeter::SamplesPerWindow);
}

TEST(SensorClockTest, TakesTheBoardsTimeAcrossItsWrapAndTheArrivalWithout)
{
    SensorClock clock;
    EXPECT_EQ(clock.TimeOf(100.0, 4294967000u), 100.0);           // taken up at the arrival
    EXPECT_NEAR(clock.TimeOf(100.9, 200u), 100.000496, 1e-9);    // 496 us on, across the wrap
    EXPECT_NEAR(clock.Now(101.0), 100.000496 + 0.1, 1e-9);
    EXPECT_EQ(clock.TimeOf(101.5, std::nullopt), 101.5);          // no board time: the arrival
    EXPECT_EQ(clock.TimeOf(101.6, 1000u), 101.6);                 // and the board taken up anew
    clock.Restart();
    EXPECT_EQ(clock.TimeOf(50.0, 5000u), 50.0);                   // a new connection
    EXPECT_EQ(clock.TimeOf(50.0 + 3000, 6000u), 3050.0);          // a pause past half the register
    EXPECT_EQ(clock.TimeOf(3000.0, std::nullopt), 3050.0);        // never back
}

TEST(TapeTextsTest, ReadAsTheWindowAndTheCommandShowThem)
{
    SpeedReading playing{TapeMotion::Playing, true, 190300, -0.105, 0.0493, 100, 1000};
    EXPECT_EQ(SpeedLine(playing), "19.03 cm/s  -0.10 % +-0.05 %");
    SpeedReading back{TapeMotion::WindingBack, true, -1523000, 0, 0.1, 100, 1000};
    EXPECT_EQ(SpeedLine(back), "winding back 152.30 cm/s");
    EXPECT_EQ(SpeedLine({}), "measuring");
    EXPECT_EQ(PercentText(-0.001, true), "+0.00");
    EXPECT_EQ(PercentText(0.5, true), "+0.50");
    EXPECT_EQ(SignedMetresText(12345678), "+12.345 m");
    EXPECT_EQ(SignedMetresText(-999), "-0.000 m");
    EXPECT_EQ(SignedMetresText(INT64_MIN), "-9223372036854.775 m");
    EXPECT_EQ(SignedTimeText(12345), "+0:20:34.5");
    EXPECT_EQ(SignedTimeText(-7), "-0:00:00.7");
    EXPECT_EQ(SignedTimeText(std::nullopt), "-");
    // The supply reel: docs/tape.md's worked example, 143.616 m at 19.05.
    ReelEstimate known{ReelEstimate::State::Known, 150, 10, 35.02, 0.04, 50000, 143615664, 1200000};
    EXPECT_EQ(ReelLine(known, 19050), "+143.615 m +-1.200 m, +0:12:33.8 at the selected speed (from the supply "
                                      "reel; its pack's pitch 35.0 um +-0.0 um, tape and air)");
    // What surely remains, 142.415 m: 12:27.5 of recording fits, 12:27.6 may not.
    EXPECT_EQ(ReelLine(known, 19050, 7475), ReelLine(known, 19050));
    EXPECT_EQ(ReelLine(known, 19050, 7476), ReelLine(known, 19050) + "; the recording may not fit");
    EXPECT_EQ(ReelLine(known, 0), "+143.615 m +-1.200 m, - at the selected speed (from the supply reel; its "
                                  "pack's pitch 35.0 um +-0.0 um, tape and air)");
    EXPECT_EQ(ReelLine({ReelEstimate::State::Learning, 4, 10}, 19050), "measuring the supply reel: 4 of 10 turns");
    EXPECT_EQ(ReelLine({ReelEstimate::State::Learning, 23, 10}, 19050),
              "measuring the supply reel: 23 turns, its pack's pitch not yet known");
    // A roller whose count falls as the tape plays.
    EXPECT_EQ(ReelLine({ReelEstimate::State::Backwards, 40, 10, -35}, 19050),
              "the roller counts backwards against the supply reel: swap its A and B wires");
    EXPECT_EQ(ReelLine({}, 19050), "");
    EXPECT_EQ(ReelFaultsText({}), "none");
    EXPECT_EQ(ReelFaultsText({1, 2, 0}), "3: the reel turned while the roller stood 1, a turn off the pack's trend 2, "
                                         "the reel sensor silent 0");
}

}  // namespace
}  // namespace reelwise

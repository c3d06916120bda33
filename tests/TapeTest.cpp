// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The tape beside the counter: marks and distances, the tape that remains,
// a roller calibrated from a run, the speed meter against a simulated tape
// that runs off its speed, and the texts they read as. Every figure worked
// out by hand from the counter's metrage: trunc(events * d * 314158 / 2e6).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "counter/Counter.h"
#include "tape/ClockRate.h"
#include "tape/PlanValues.h"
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
    EXPECT_EQ(marks.Add(), 1);
    marks.Move(-200);
    EXPECT_EQ(marks.Add(), 2);
    EXPECT_TRUE(marks.Remove(1));
    marks.Add();  // "Mark 2" is there: the next is 3
    ASSERT_EQ(marks.Marks().size(), 3u);
    EXPECT_EQ(marks.Marks()[0], (Mark{"Zero", 0, 0}));
    EXPECT_EQ(marks.Marks()[1], (Mark{"Mark 2", 300, 2}));
    EXPECT_EQ(marks.Marks()[2], (Mark{"Mark 3", 300, 3}));
    EXPECT_FALSE(marks.Rename(0, "Start"));
    EXPECT_FALSE(marks.Remove(0));
    EXPECT_FALSE(marks.Rename(2, ""));
    EXPECT_FALSE(marks.Remove(1));  // gone already
    EXPECT_TRUE(marks.Rename(2, "Chorus"));
    EXPECT_EQ(marks.Find(2)->name, "Chorus");
    EXPECT_EQ(marks.Find(1), nullptr);

    marks.ZeroHere();
    EXPECT_EQ(marks.Marks()[0].events, 300);
    marks.NewTape();
    EXPECT_EQ(marks.Marks(), (std::vector<Mark>{{"Zero", 300, 0}}));
}

// A mark's id is what a user's choice names: it stays while marks before
// it go, and a name's number never runs past what a number holds.
TEST(TapeMarksTest, IdsStayAndNumbersStayBounded)
{
    TapeMarks marks;
    marks.Restore(0, {{"Zero", 0, 0}, {"Mark 9223372036854775807", 1, 1}, {"Mark 999999998", 2, 7}});
    EXPECT_EQ(marks.Add(), 8);
    EXPECT_EQ(marks.Marks().back().name, "Mark 999999999");
    EXPECT_EQ(marks.Add(), 9);
    EXPECT_EQ(marks.Marks().back().name, "Mark 1");  // past the largest number, names start over
    EXPECT_TRUE(marks.Remove(1));
    EXPECT_EQ(marks.Find(7)->events, 2);

    // Ids taken twice, out of range or missing get free ones.
    marks.Restore(0, {{"Zero", 0, 5}, {"a", 1, 5}, {"b", 2, 5}, {"c", 3, -1}, {"d", 4, TapeMarks::MaxId + 1}});
    std::vector<int32_t> ids;
    for (const Mark& mark : marks.Marks())
        ids.push_back(mark.id);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 5, 6, 7, 8}));

    // Every id taken: no mark more, and the lowest free one once one goes.
    std::vector<Mark> full{{"Zero", 0, 0}};
    for (int32_t id = 1; id <= TapeMarks::MaxId; ++id)
        full.push_back({"m", 0, id});
    marks.Restore(0, full);
    EXPECT_EQ(marks.Add(), std::nullopt);
    EXPECT_TRUE(marks.Remove(17));
    EXPECT_EQ(marks.Add(), 17);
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
    EXPECT_EQ(marks.Marks()[0], (Mark{"Zero", -TapeMarks::MaxEvents, 0}));
    // The farthest distance there is stays exact and defined.
    const Distance far = DistanceBetween(-TapeMarks::MaxEvents, TapeMarks::MaxEvents, 65535000, 1);
    EXPECT_EQ(far.metrage, 1414820262962087854);
    marks.Restore(7, {});
    EXPECT_EQ(marks.Marks(), (std::vector<Mark>{{"Zero", 7, 0}}));
}

// Each value of a tape's plan read by one rule, at its limits and beyond.
TEST(PlanValuesTest, EachValueIsReadWithinItsRange)
{
    struct LengthCase {
        const char* text;
        std::optional<int64_t> micrometres;
    };
    for (const LengthCase& c : std::initializer_list<LengthCase>{
             {"548.64", 548640000}, {"0.000001", 1}, {"100000", 100000000000}, {"100000.000001", std::nullopt},
             {"0", std::nullopt}, {"-5", std::nullopt}, {"99999999999999999999", std::nullopt}, {"1e3", std::nullopt},
             {"", std::nullopt}})
        EXPECT_EQ(ParseTapeLength(c.text), c.micrometres) << c.text;
    for (const LengthCase& c : std::initializer_list<LengthCase>{
             {"45.5", 27300}, {"0.1", 60}, {"6000", 3600000}, {"6000.1", std::nullopt}, {"0", std::nullopt},
             {"99999999999999999", std::nullopt}, {"9223372036854775807", std::nullopt}, {"0.05", std::nullopt}})
        EXPECT_EQ(ParseRecording(c.text), c.micrometres) << c.text;
    for (const LengthCase& c : std::initializer_list<LengthCase>{
             {"58.5", 58500}, {"10", 10000}, {"300", 300000}, {"9.999", std::nullopt}, {"300.001", std::nullopt},
             {"4294967.296", std::nullopt}, {"60.0001", std::nullopt}})
        EXPECT_EQ(ParseHub(c.text), c.micrometres) << c.text;
    // Shown as a user would type them again, and read back alike.
    EXPECT_EQ(MetresText(548640000), "548.64");
    EXPECT_EQ(MetresText(1), "0.000001");
    EXPECT_EQ(RecordingText(27300), "45.5");
    EXPECT_EQ(RecordingText(3600000), "6000");
    EXPECT_EQ(HubText(60000), "60");
    EXPECT_EQ(HubText(114300), "114.3");
    for (const int64_t um : {int64_t{1}, int64_t{548640000}, MaxTapeLength})
        EXPECT_EQ(ParseTapeLength(MetresText(um)), um);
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
        meter.Add(clock.TimeOf(t + 0.003, tape.EdgeMicrosecondsAt(t)).value(), count);
    }
    return meter.Read(clock.Now(seconds + 0.003), diameter, selected, clock.Rate());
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
    EXPECT_NEAR(*clock.TimeOf(100.9, 200u), 100.000496, 1e-9);   // 496 us on, across the wrap
    EXPECT_NEAR(clock.Now(101.0), 100.000496 + 0.1, 1e-9);
    const uint64_t bases = clock.Bases();
    // Regression: a line without the board's time once took up the
    // arrival as the clock and the board anew after it.
    EXPECT_EQ(clock.TimeOf(101.5, std::nullopt), std::nullopt);   // no board time: no event's time
    EXPECT_NEAR(*clock.TimeOf(101.6, 1200u), 100.001496, 1e-9);  // the board's base held across it
    EXPECT_EQ(clock.Bases(), bases);
    // A board that no longer sends its time: after BoardSilentAfter, the
    // arrivals, never going back.
    EXPECT_EQ(clock.TimeOf(102.0, std::nullopt), std::nullopt);
    EXPECT_EQ(clock.TimeOf(102.0 + SensorClock::BoardSilentAfter, std::nullopt), 107.0);
    EXPECT_EQ(clock.Bases(), bases + 1);
    EXPECT_EQ(clock.TimeOf(107.5, std::nullopt), 107.5);
    clock.Restart();
    EXPECT_EQ(clock.TimeOf(50.0, 5000u), 50.0);                   // a new connection
    EXPECT_EQ(clock.TimeOf(50.0 + 3000, 6000u), 3050.0);          // a pause past half the register
    EXPECT_EQ(clock.Rate().source, ClockRate::Source::Measuring);
    clock.Restart();
    EXPECT_EQ(clock.TimeOf(3000.0, std::nullopt), 3000.0);        // a board that never sends its time
    EXPECT_EQ(clock.Rate().source, ClockRate::Source::Arrivals);
}

// Regression: a reading a few microseconds before the one before it (two
// interrupts, each late by its own latency) was taken as the register
// wrapping, the clock 71 minutes on. A step back of up to BoardStepBack
// holds the clock, and the next reading keeps its own time; across the
// register's wrap as well.
TEST(SensorClockTest, AReadingJustBeforeTheOneBeforeHoldsTheClock)
{
    // The board's register at three readings, the second a little back;
    // the third is 1 ms on from the first.
    struct Case {
        uint32_t first, back, next;  // us
    };
    for (const Case& c : {Case{5000000, 4999996, 5001000},             // 4 us back
                          Case{5000000, 4999000, 5001000},             // 1 ms back, the most
                          Case{2, 4294967294u, 1002},                  // 4 us back across the wrap
                          Case{4294967294u, 4294967290u, 998}}) {      // back, then on across it
        SensorClock clock;
        EXPECT_EQ(clock.TimeOf(100.0, c.first), 100.0);
        EXPECT_EQ(clock.TimeOf(100.0005, c.back), 100.0) << c.back << " after " << c.first;
        EXPECT_NEAR(*clock.TimeOf(100.002, c.next), 100.001, 1e-9) << c.next;
        EXPECT_EQ(clock.Bases(), 1u);
    }
}

// The board's clock rate from arrivals late by 1 to 16 ms, unevenly, and a
// stretch in which the computer was busy for 300 ms: within its stated
// uncertainty, which shrinks as the run goes on; a log played back at once
// checks no clock.
TEST(ClockRateTest, MeasuresTheBoardsClockByTheLowestArrivals)
{
    for (const double ppm : {-3000.0, 0.0, 150.0, 3000.0}) {
        ClockRateFit fit;
        std::mt19937 random(12345);
        const auto latency = [&] {
            // mt19937's words are the same on every platform; the library's
            // distributions are not.
            return 0.001 + 0.015 * static_cast<double>(random() >> 8) / 16777216.0;
        };
        double widest = 1, lastArrival = 0;
        for (int i = 0; i < 32 * 600; ++i) {
            const double t = i / 32.0;  // true seconds
            const double busy = (t > 100 && t < 100.3) ? 0.3 : 0;
            lastArrival = std::max(lastArrival, 7 + t + latency() + busy);
            fit.Take(t * (1 + ppm * 1e-6), lastArrival);
            if (i % 320 == 0 && i > 32 * 2) {
                const ClockRate rate = fit.Rate();
                ASSERT_NE(rate.source, ClockRate::Source::Unchecked) << t;
                // True seconds a board second: 1 / (1 + ppm).
                EXPECT_NEAR(rate.ratio, 1 / (1 + ppm * 1e-6), rate.uncertainty) << ppm << " ppm at " << t << " s";
                EXPECT_LE(rate.uncertainty, widest * 1.5) << t;
                widest = std::max(rate.uncertainty, 1e-9);
            }
        }
        const ClockRate rate = fit.Rate();
        EXPECT_EQ(rate.source, ClockRate::Source::Measured);
        EXPECT_LT(rate.uncertainty, 20e-6) << ppm;  // ten minutes: a few ppm
    }
    ClockRateFit played;
    for (int i = 0; i < 2000; ++i)
        played.Take(i / 32.0, 3 + i * 1e-6);
    EXPECT_EQ(played.Rate().source, ClockRate::Source::Unchecked);
    EXPECT_EQ(played.Rate().ratio, 1);
}

TEST(TapeTextsTest, ReadAsTheWindowAndTheCommandShowThem)
{
    SpeedReading playing{TapeMotion::Playing, true, 190300, -0.105, 0.0493, 100, 1000};
    EXPECT_EQ(SpeedLine(playing), "19.03 cm/s  -0.10 % +-0.05 %");
    SpeedReading back{TapeMotion::WindingBack, true, -1523000, 0, 0.1, 100, 1000};
    EXPECT_EQ(SpeedLine(back), "winding back 152.30 cm/s");
    EXPECT_EQ(SpeedLine({}), "measuring");
    // The deck's speed the tape plays at, named where it is not the selected one.
    const auto at = [](int32_t nominal, int32_t selected, ClockRate::Source clock = ClockRate::Source::Measured) {
        SpeedReading reading{TapeMotion::Playing, true, 95270, 0.021, 0.0493, 100, 1000};
        reading.nominalSpeed = nominal;
        reading.selectedSpeed = selected;
        reading.clock = clock;
        return SpeedLine(reading);
    };
    EXPECT_EQ(at(9525, 19050), "9.53 cm/s  +0.02 % +-0.05 % of 9.525 cm/s, not the selected 19.05");
    EXPECT_EQ(at(9525, 0), "9.53 cm/s  +0.02 % +-0.05 % of 9.525 cm/s, none selected");
    EXPECT_EQ(at(9525, 9525), "9.53 cm/s  +0.02 % +-0.05 %");
    EXPECT_EQ(at(9525, 9520), "9.53 cm/s  +0.02 % +-0.05 %");  // 9.52 names 9.525 to the hundredth
    EXPECT_EQ(at(4762, 4760), "9.53 cm/s  +0.02 % +-0.05 %");  // 4.76 is 4.7625 cm/s, 1 7/8 in/s
    EXPECT_EQ(at(4762, 4750), "9.53 cm/s  +0.02 % +-0.05 % of 4.76 cm/s, not the selected 4.75");
    EXPECT_EQ(at(9525, 9525, ClockRate::Source::Unchecked),
              "9.53 cm/s  +0.02 % +-0.05 % by the board's clock, unchecked");
    // The drift of a deck at 1 7/8 in/s is taken against 4.7625 cm/s: 4.76 cm/s is 0.05 % slow.
    const double slow = 47600;
    SpeedMeter meter(60);
    for (int i = 0; i <= 600; ++i)
        meter.Add(i * 0.1, static_cast<int64_t>(std::floor(i * 0.1 * slow / 6283.17)));
    const SpeedReading reading = meter.Read(60, 40000, 4760);
    EXPECT_EQ(reading.nominalSpeed, 4762);
    EXPECT_NEAR(reading.deviationPercent, -0.0525, reading.uncertaintyPercent);
    EXPECT_EQ(SpeedNameText(19050), "19.05");
    EXPECT_EQ(SpeedNameText(38100), "38.10");
    EXPECT_EQ(SpeedNameText(4762), "4.762");
    EXPECT_EQ(SpeedNameText(-2147483647 - 1), "-2147483.648");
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
    EXPECT_EQ(ReelLine(known, 19050), "+143.6 m +-1.2 m, +0:12:34 at the selected speed (from the supply "
                                      "reel; its pack's pitch 35.02 um +-0.04 um, tape and air)");
    // What surely remains, 142.415 m: 12:27.5 of recording fits, 12:27.6 may not.
    EXPECT_EQ(ReelLine(known, 19050, 7475), ReelLine(known, 19050));
    EXPECT_EQ(ReelLine(known, 19050, 7476), ReelLine(known, 19050) + "; the recording may not fit");
    EXPECT_EQ(ReelLine(known, 0), "+143.6 m +-1.2 m, - at the selected speed (from the supply reel; its "
                                  "pack's pitch 35.02 um +-0.04 um, tape and air)");
    // Each figure to the digits its uncertainty supports.
    struct Measured {
        double value, uncertainty;
        int decimals;
        const char* text;
    };
    for (const Measured& m : std::initializer_list<Measured>{
             {543.566, 23.067, 3, "+544 m +-23 m"},
             {143.6157, 1.2, 3, "+143.6 m +-1.2 m"},
             {143.6157, 0.35, 3, "+143.62 m +-0.35 m"},
             {143.6157, 0.0001, 3, "+143.616 m +-0.000 m"},  // never beyond a millimetre
             {143.6157, 0, 3, "+143.616 m +-0.000 m"},
             {1234567.8, 2345678.9, 3, "+1234568 m +-2345679 m"},
         })
        EXPECT_EQ(MeasuredText(m.value, m.uncertainty, m.decimals, "m"), m.text);
    EXPECT_EQ(MeasuredText(35.018, 0.35, 2, "um", false), "35.02 um +-0.35 um");
    EXPECT_EQ(SignedWholeSecondsText(7535), "+0:12:34");
    EXPECT_EQ(SignedWholeSecondsText(-7534), "-0:12:33");
    // Known to a tenth of a second: 1 mm at 19.05 cm/s is 5 ms.
    known.remainingUncertainty = 1000;
    EXPECT_EQ(ReelLine(known, 19050).substr(0, 32), "+143.616 m +-0.001 m, +0:12:33.8");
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

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "counter/Counter.h"
#include "counter/CounterFigures.h"

namespace reelwise {
namespace {

constexpr int NoMode = -1;
constexpr int32_t Int32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t Int32Min = std::numeric_limits<int32_t>::min();

// A counter at the default diameter and speed, stopped at `events` and
// computed in `mode` the way the window leaves it.
Counter CounterAt(int32_t events, int mode, int32_t speed = 19050)
{
    Counter counter;
    counter.FSpeed = speed;
    counter.FEvents = events;
    counter.StepEvents(0, mode);
    return counter;
}

// The reading of a metrage by the rule spelt out on magnitudes, not by the
// counter's own code: tenths of a second truncated to 32 bits; mode 0 whole
// seconds rounded half away from zero, mode 1 truncated, else tenths.
int32_t ReadingOf(int64_t metrage, int mode, int32_t speed = 19050)
{
    const auto tenths = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(metrage / speed)));
    const int64_t magnitude = tenths < 0 ? -int64_t{tenths} : int64_t{tenths};
    const int64_t sign = tenths < 0 ? -1 : 1;
    switch (mode) {
    case cmSigned6:
        return static_cast<int32_t>(sign * ((magnitude + 5) / 10));
    case cmUnsigned6:
        return static_cast<int32_t>(sign * (magnitude / 10));
    default:
        return tenths;
    }
}

void ExpectState(const Counter& counter, int32_t events, int64_t metrage, int32_t reading)
{
    EXPECT_EQ(counter.FEvents, events);
    EXPECT_EQ(counter.FMetrage, metrage);
    EXPECT_EQ(counter.FReading, reading);
}

TEST(CounterState, Defaults)
{
    const Counter counter;
    EXPECT_EQ(counter.FDiameter, 37900u);
    EXPECT_EQ(counter.FSpeed, 19050);
    EXPECT_EQ(counter.FEvents, 0);
    EXPECT_EQ(counter.FMetrage, 0);
    EXPECT_EQ(counter.FReading, 0);
    EXPECT_EQ(counter.FStep, 16);
}

TEST(Conversions, EventsToMetrageTruncatesTowardZero)
{
    struct Case {
        uint32_t diameter;
        int32_t events;
        int64_t metrage;
    };
    const Case cases[] = {
        {37900, 1, 5953},
        {37900, -1, -5953},
        {37900, 460786, 2743194575},
        {37900, 460787, 2743200528},
        {37900, 0, 0},
        {0, 460787, 0},
        {0, Int32Min, 0},
        {1, 1, 0},
        {1, 7, 1},
        {1, -7, -1},
    };
    for (const Case& c : cases) {
        Counter counter;
        counter.FDiameter = c.diameter;
        EXPECT_EQ(counter.EventsToMetrage(c.events), c.metrage) << c.diameter << " um, " << c.events;
    }
}

TEST(Conversions, EventsToMetrageStaysExactBeyondThe64BitProduct)
{
    // Products beyond 2^63: the metrage is the true one, not a wrapped one.
    Counter counter;
    counter.FDiameter = 65535000;
    EXPECT_EQ(counter.EventsToMetrage(Int32Min), -22106566608782622);
    counter.FDiameter = std::numeric_limits<uint32_t>::max();
    EXPECT_EQ(counter.EventsToMetrage(Int32Max), 1448798055165137577);
}

TEST(Conversions, MetrageToEventsTruncatesTowardZero)
{
    struct Case {
        int64_t metrage;
        int64_t events;
    };
    const Case cases[] = {
        {2743199999, 460786}, {34289999999, 5759836}, {5953, 0}, {-5953, 0}, {5954, 1}, {-5954, -1}, {0, 0},
    };
    const Counter counter;
    for (const Case& c : cases) {
        EXPECT_EQ(counter.MetrageToEvents(c.metrage), c.events) << c.metrage;
    }
}

TEST(Conversions, MetrageToEventsWithNoRollerIsDivisionByZero)
{
    Counter counter;
    counter.FDiameter = 0;
    try {
        counter.MetrageToEvents(1);
        FAIL() << "no error";
    } catch (const EDivByZero& error) {
        EXPECT_EQ(error.Message(), "Division by zero");
        EXPECT_STREQ(error.what(), "Division by zero");
    }
}

TEST(Conversions, ReadingByMode)
{
    struct Case {
        int64_t metrage;
        int32_t speed;
        int mode;
        int32_t reading;
    };
    const Case cases[] = {
        // 2743194575 um at 19.05 cm/s is 143999.7 tenths.
        {2743194575, 19050, cmSigned6, 14400},
        {2743194575, 19050, cmUnsigned6, 14399},
        {2743194575, 19050, cmUnsigned6Tenths, 143999},
        {2743194575, 19050, cmSigned7Tenths, 143999},
        {-2743194575, 19050, cmSigned6, -14400},
        {-2743194575, 19050, cmUnsigned6, -14399},
        {-2743194575, 19050, cmUnsigned6Tenths, -143999},
        {-2743194575, 19050, cmSigned7Tenths, -143999},
        {-2743194575, 19050, NoMode, -143999},
        // Raw times of 5, 4, -4 and -5 tenths: mode 0 rounds half away from
        // zero, mode 1 truncates.
        {5 * 19050, 19050, cmSigned6, 1},
        {4 * 19050, 19050, cmSigned6, 0},
        {-4 * 19050, 19050, cmSigned6, 0},
        {-5 * 19050, 19050, cmSigned6, -1},
        {5 * 19050, 19050, cmUnsigned6, 0},
        {-5 * 19050, 19050, cmUnsigned6, 0},
        {19 * 19050, 19050, cmUnsigned6, 1},
        {-19 * 19050, 19050, cmUnsigned6, -1},
        // The largest metrage below the mode 0 limit at each speed.
        {2743199999, 9525, cmSigned6, 28800},
        {2743199999, 19050, cmSigned6, 14400},
        {2743199999, 38100, cmSigned6, 7200},
        {0, 19050, cmSigned6, 0},
        {0, 19050, cmUnsigned6, 0},
        {0, 19050, cmUnsigned6Tenths, 0},
        {0, 19050, cmSigned7Tenths, 0},
        {0, 19050, NoMode, 0},
    };
    for (const Case& c : cases) {
        Counter counter;
        counter.FSpeed = c.speed;
        EXPECT_EQ(counter.MetrageToReading(c.metrage, c.mode), c.reading)
            << c.metrage << " um at " << c.speed << " in mode " << c.mode;
    }
}

TEST(Conversions, ReadingAtTheEndsOfTheRawTimeRange)
{
    // Mode 0 rounds on 64 bits: the largest raw times round up instead of
    // wrapping to a negative reading.
    Counter counter;
    counter.FSpeed = 1;
    EXPECT_EQ(counter.MetrageToReading(Int32Max, cmSigned6), 214748365);
    EXPECT_EQ(counter.MetrageToReading(Int32Min, cmSigned6), -214748365);
    // A raw time beyond 32 bits keeps its low 32 bits, as the register did.
    EXPECT_EQ(counter.MetrageToReading(int64_t{1} << 32, cmSigned7Tenths), 0);
    // A speed from a settings file of -1 or the most negative value.
    counter.FSpeed = -1;
    EXPECT_EQ(counter.MetrageToReading(std::numeric_limits<int64_t>::min(), NoMode), 0);
    counter.FSpeed = Int32Min;
    // INT64_MAX / INT32_MIN is -4294967295, whose low 32 bits are 1.
    EXPECT_EQ(counter.MetrageToReading(std::numeric_limits<int64_t>::max(), NoMode), 1);
}

TEST(Conversions, ReadingAtZeroSpeedIsDivisionByZero)
{
    Counter counter;
    counter.FSpeed = 0;
    for (int mode = NoMode; mode <= cmSigned7Tenths; ++mode) {
        EXPECT_THROW(counter.MetrageToReading(0, mode), EDivByZero) << mode;
    }
}

// Steps at the default diameter and speed, each from a count to a count.
struct StepCase {
    int mode;
    int32_t from;
    int32_t delta;
    int32_t events;
    int64_t metrage;
};

TEST(StepEvents, WrapsOnceAtTheModeLimits)
{
    const StepCase cases[] = {
        // Unsigned: up past Max lands on 0 exactly, down below 0 on the top.
        {cmUnsigned6, 5759836, 1, 0, 0},
        {cmUnsigned6, 0, -1, 5759836, 34289997675},
        {cmUnsigned6Tenths, 460786, 1, 0, 0},
        {cmUnsigned6Tenths, 0, -1, 460786, 2743194575},
        // Signed: a wrap lands one event beyond the opposite limit; a step
        // back toward zero is then ordinary, one away from zero wraps back.
        {cmSigned6, 460786, 1, -460787, -2743200528},
        {cmSigned6, -460787, 1, -460786, -2743194575},
        {cmSigned6, -460787, -1, 460786, 2743194575},
        {cmSigned6, -460786, -1, 460787, 2743200528},
        {cmSigned6, 460787, -1, 460786, 2743194575},
        {cmSigned7Tenths, 460786, 1, -460787, -2743200528},
        {cmSigned7Tenths, -460786, -1, 460787, 2743200528},
        // Large steps carry the overshoot over.
        {cmUnsigned6, 5759830, 16, 9, 53579},
        {cmUnsigned6, 9, -16, 5759830, 34289961956},
        {cmSigned6, 460780, 16, -460778, -2743146948},
        {cmSigned6, -460778, -16, 460780, 2743158855},
        {cmSigned6, 0, 300, 300, 1785988},
        {cmSigned6, 300, -300, 0, 0},
        // A metrage of exactly 0 is inside the unsigned range.
        {cmUnsigned6, 0, 0, 0, 0},
        {cmUnsigned6Tenths, 0, 0, 0, 0},
        // No mode: nothing wraps.
        {NoMode, 460786, 1, 460787, 2743200528},
        {NoMode, 0, -1, -1, -5953},
    };
    for (const StepCase& c : cases) {
        Counter counter = CounterAt(c.from, c.mode);
        counter.StepEvents(c.delta, c.mode);
        EXPECT_EQ(counter.FEvents, c.events) << "mode " << c.mode << ": " << c.from << " + " << c.delta;
        EXPECT_EQ(counter.FMetrage, c.metrage) << "mode " << c.mode << ": " << c.from << " + " << c.delta;
        EXPECT_EQ(counter.FReading, ReadingOf(c.metrage, c.mode));
    }
}

TEST(StepEvents, ReadingsAroundTheWrap)
{
    Counter counter = CounterAt(0, cmUnsigned6, 9525);
    counter.StepEvents(-1, cmUnsigned6);
    ExpectState(counter, 5759836, 34289997675, 359999);

    counter = CounterAt(460786, cmSigned6);
    counter.StepEvents(1, cmSigned6);
    EXPECT_EQ(counter.FReading, -14400);
}

TEST(StepEvents, LargeStepUsesTheStepSize)
{
    Counter counter = CounterAt(5759830, cmUnsigned6);
    counter.StepLarge(+1, cmUnsigned6);
    EXPECT_EQ(counter.FEvents, 9);
    counter.StepLarge(-1, cmUnsigned6);
    EXPECT_EQ(counter.FEvents, 5759830);

    // A step of 0 only recomputes, which wraps a metrage left beyond a limit.
    counter = CounterAt(460000, cmUnsigned6Tenths);
    counter.ApplyDiameter(40, cmUnsigned6Tenths);
    counter.FStep = 0;
    counter.StepLarge(+1, cmUnsigned6Tenths);
    EXPECT_EQ(counter.FEvents, 23404);

    // A step outside the field's range, as a start that failed before the
    // step field took the stored value leaves it, is applied in full as a
    // signed 32-bit delta, backwards its negation; the negation of the
    // lowest value wraps as the 32-bit register does.
    const struct {
        int32_t step;
        int32_t forward, backward;  // from 1000 events, no mode
    } cases[] = {
        {100000, 101000, -99000},
        {-5, 995, 1005},
        {Int32Max, Int32Min + 999, -2147482647},
        {Int32Min, -2147482648, -2147482648},
    };
    for (const auto& c : cases) {
        for (const int direction : {+1, -1}) {
            counter = CounterAt(1000, NoMode);
            counter.FStep = c.step;
            counter.StepLarge(direction, NoMode);
            EXPECT_EQ(counter.FEvents, direction > 0 ? c.forward : c.backward) << c.step << " " << direction;
        }
    }
}

TEST(ResetCounter, ZeroesCountMetrageAndReading)
{
    Counter counter = CounterAt(123456, cmSigned6);
    counter.ResetCounter();
    ExpectState(counter, 0, 0, 0);
    // The reset itself never divides, so a zero speed does not stop it.
    counter = CounterAt(99, cmSigned6);
    counter.FSpeed = 0;
    counter.ResetCounter();
    ExpectState(counter, 0, 0, 0);
}

TEST(ForceOverflow, PutsTheMetrageJustBelowTheLimit)
{
    struct Case {
        int mode;
        int32_t events;
        int64_t metrage;
        int32_t reading;
    };
    const Case cases[] = {
        {cmSigned6, 460786, 2743199999, 14400},
        {cmUnsigned6, 5759836, 34289999999, 179999},
        {cmUnsigned6Tenths, 460786, 2743199999, 143999},
        {cmSigned7Tenths, 460786, 2743199999, 143999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Counter counter = CounterAt(17, c.mode);
        counter.ForceOverflow(c.mode);
        ExpectState(counter, c.events, c.metrage, c.reading);
    }
}

TEST(ForceOverflow, TheNextStepWraps)
{
    struct Case {
        int mode;
        int32_t events;
        int32_t reading;
    };
    const Case cases[] = {
        {cmSigned6, -460787, -14400},
        {cmUnsigned6, 0, 0},
        {cmUnsigned6Tenths, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Counter counter;
        counter.ForceOverflow(c.mode);
        counter.StepEvents(1, c.mode);
        EXPECT_EQ(counter.FEvents, c.events);
        EXPECT_EQ(counter.FReading, c.reading);
    }
}

TEST(ForceOverflow, WithNoModeKeepsTheMetrage)
{
    Counter counter = CounterAt(1000, NoMode);
    counter.ForceOverflow(NoMode);
    // 5953294 um back to events loses one event to the truncations.
    ExpectState(counter, 999, 5953294, 312);
}

TEST(ForceOverflow, WithNoRollerFailsAfterSettingTheMetrage)
{
    Counter counter = CounterAt(50, cmSigned6);
    counter.FDiameter = 0;
    EXPECT_THROW(counter.ForceOverflow(cmSigned6), EDivByZero);
    ExpectState(counter, 50, 2743199999, 2);  // 50 events: 297664 um, 15 tenths at 19.05 cm/s
}

TEST(ApplyDiameter, TakesWholeMicrometresRoundedDown)
{
    struct Case {
        double millimetres;
        uint32_t micrometres;
    };
    const Case cases[] = {
        {37.9, 37900}, {37.9009, 37900}, {0.0009, 0}, {0.001, 1}, {0, 0}, {65535, 65535000},
        // Beyond the field's range, as no window sends: the nearest end of
        // the diameter's type, and nothing undefined.
        {-1, 0}, {1e300, 4294967295u}, {std::nan(""), 0}, {-INFINITY, 0},
    };
    for (const Case& c : cases) {
        Counter counter;
        counter.ApplyDiameter(c.millimetres, cmSigned6);
        EXPECT_EQ(counter.FDiameter, c.micrometres) << c.millimetres;
    }
}

TEST(ApplyDiameter, EveryShownDiameterComesBackExactly)
{
    // The window shows d micrometres as DiameterInMillimetres(d); taking
    // that value back must give d again, for the whole range of the
    // diameter field.
    Counter counter;
    for (uint32_t d = 0; d <= 65535000; ++d) {
        const double shown = DiameterInMillimetres(d);
        counter.ApplyDiameter(shown, NoMode);
        if (counter.FDiameter != d) {
            FAIL() << d << " um came back as " << counter.FDiameter;
        }
    }
}

TEST(ApplyDiameter, RecomputesWithoutWrapping)
{
    Counter counter = CounterAt(460000, cmUnsigned6Tenths);
    counter.ApplyDiameter(40, cmUnsigned6Tenths);
    EXPECT_EQ(counter.FEvents, 460000);
    EXPECT_EQ(counter.FMetrage, 2890253600);  // beyond Max, left there
    counter.StepEvents(0, cmUnsigned6Tenths);
    EXPECT_EQ(counter.FEvents, 23404);
}

TEST(ApplySpeed, ChangesOnlyTheReading)
{
    const int32_t readings[] = {28800, 14400, 7200};
    for (int index = 0; index < 3; ++index) {
        Counter counter;
        counter.ForceOverflow(cmSigned6);
        counter.ApplySpeed(index, cmSigned6);
        ExpectState(counter, 460786, 2743199999, readings[index]);
    }
    // Any other index keeps the speed, also a speed from a settings file.
    Counter counter;
    counter.FSpeed = 12345;
    for (const int index : {-1, 3, Int32Max}) {
        counter.ApplySpeed(index, cmSigned6);
        EXPECT_EQ(counter.FSpeed, 12345);
    }
}

TEST(ApplySpeed, ValidIndexEndsAZeroSpeed)
{
    Counter counter;
    counter.FSpeed = 0;
    EXPECT_THROW(counter.StepEvents(1, cmSigned6), EDivByZero);
    // The step stored count and metrage before the reading failed.
    EXPECT_EQ(counter.FEvents, 1);
    EXPECT_EQ(counter.FMetrage, 5953);
    EXPECT_EQ(counter.FReading, 0);
    counter.ApplySpeed(1, cmSigned6);
    EXPECT_EQ(counter.FSpeed, 19050);
    counter.StepEvents(1, cmSigned6);
    EXPECT_EQ(counter.FEvents, 2);
}

TEST(ApplyStep, TruncatesIntoTheFieldRange)
{
    struct Case {
        double value;
        int32_t step;
    };
    const Case cases[] = {{16, 16}, {16.9, 16}, {65535, 65535}, {0, 0}, {70000, 65535}, {-3, 0}, {std::nan(""), 0}};
    for (const Case& c : cases) {
        Counter counter = CounterAt(42, cmSigned6);
        counter.ApplyStep(c.value);
        EXPECT_EQ(counter.FStep, c.step) << c.value;
        ExpectState(counter, 42, 250038, 1);  // untouched: 42 events, 13 tenths at 19.05 cm/s
    }
}

TEST(ApplyEvents, TypedCountWrapsOnce)
{
    Counter counter;
    counter.ApplyEvents(2000000, cmUnsigned6Tenths);
    ExpectState(counter, 1539213, 9163387671, 481017);  // still beyond Max

    counter = Counter{};
    counter.ApplyEvents(-123.9, NoMode);
    EXPECT_EQ(counter.FEvents, -123);
}

TEST(ApplyEvents, CountsBeyondTheFieldAreHeldToThe32BitRange)
{
    struct Case {
        double value;
        int32_t events;
    };
    const Case cases[] = {{1e300, Int32Max}, {-1e300, Int32Min}, {INFINITY, Int32Max}, {std::nan(""), 0}};
    for (const Case& c : cases) {
        Counter counter;
        counter.ApplyEvents(c.value, NoMode);
        EXPECT_EQ(counter.FEvents, c.events) << c.value;
    }
}

TEST(ApplyMode, RewrapsUnderTheNewMode)
{
    Counter counter = CounterAt(1000000, cmUnsigned6);
    EXPECT_EQ(counter.FMetrage, 5953294100);
    counter.ApplyMode(cmSigned6);
    ExpectState(counter, 78425, 466887089, 2451);
}

TEST(CounterLimits, ExtremeCountsAndRollersStayDefined)
{
    // Counts at the ends of 32 bits, rollers from 1 um to the largest, every
    // mode: whatever the count lands on, nothing is undefined (the sanitizer
    // build checks) and metrage follows the count.
    const uint32_t diameters[] = {1, 7, 37900, 65535000, std::numeric_limits<uint32_t>::max()};
    const int32_t counts[] = {Int32Min, Int32Min + 1, -1, 0, 1, Int32Max - 1, Int32Max};
    const int32_t deltas[] = {1, -1, 65535, -65535, Int32Max, Int32Min};
    for (const uint32_t diameter : diameters) {
        for (int mode = NoMode; mode <= cmSigned7Tenths; ++mode) {
            for (const int32_t count : counts) {
                for (const int32_t delta : deltas) {
                    Counter counter;
                    counter.FDiameter = diameter;
                    counter.FEvents = count;
                    counter.StepEvents(delta, mode);
                    ASSERT_EQ(counter.FMetrage, counter.EventsToMetrage(counter.FEvents));
                    counter.ForceOverflow(mode);
                    counter.ApplyDiameter(65535, mode);
                    counter.ApplyEvents(static_cast<double>(count), mode);
                    ASSERT_EQ(counter.FMetrage, counter.EventsToMetrage(counter.FEvents));
                }
            }
        }
    }
}

TEST(CounterLimits, CountRegisterWrapsAtItsEnds)
{
    Counter counter;
    counter.FEvents = Int32Max;
    counter.StepEvents(1, NoMode);
    EXPECT_EQ(counter.FEvents, Int32Min);
    // At a 1 um roller the mode 1 limit lies beyond 2^31 events, so the count
    // register runs over before the counter wraps.
    counter.FDiameter = 1;
    counter.FEvents = Int32Max;
    counter.StepEvents(1, cmUnsigned6);
    // Below 0, so wrapped to the top: 216162700814 events, kept to 32 bits.
    EXPECT_EQ(counter.FEvents, 1414336015);
    EXPECT_EQ(counter.FMetrage, counter.EventsToMetrage(counter.FEvents));
}

}  // namespace
}  // namespace reelwise

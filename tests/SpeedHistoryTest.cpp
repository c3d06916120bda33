// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The speed graph's figures: the meter's history over its window played
// from a user's script of the tape (play, pause, back), the graph's axes
// and its figure in words.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tape/SpeedGraphFigures.h"
#include "tape/SpeedMeter.h"

namespace reelwise {
namespace {

constexpr uint32_t Roller = 37900;  // um across
// The counter's event: d * 314158 / 2e6 um (its pi to five decimals, 20
// events a turn), worked out here rather than taken from the counter.
constexpr double EventMicrometres = Roller * 314158.0 / 2e6;

// A stretch of a user's script: the tape runs `eventsPerSecond` (negative
// back, 0 stands) for `seconds`.
struct Stretch {
    double seconds;
    double eventsPerSecond;
};

// The script played into a meter, each count timed at its event; returns
// the time of the last moment played.
double Play(SpeedMeter& meter, const std::vector<Stretch>& script)
{
    double now = 0;
    int64_t events = 0;
    meter.Add(now, events);
    for (const Stretch& stretch : script) {
        if (stretch.eventsPerSecond == 0) {
            now += stretch.seconds;
            continue;
        }
        const double each = 1 / std::abs(stretch.eventsPerSecond);
        const auto counts = static_cast<int64_t>(std::llround(stretch.seconds / each));
        const int64_t way = stretch.eventsPerSecond > 0 ? 1 : -1;
        for (int64_t i = 1; i <= counts; ++i) {
            events += way;
            meter.Add(now + static_cast<double>(i) * each, events);
        }
        now += static_cast<double>(counts) * each;
    }
    return now;
}

struct HistoryCase {
    const char* name;
    std::vector<Stretch> script;
    std::vector<double> restarts;  // seconds where a new fit began
    double lastSpeed;              // events a second of the last run
};

// A pause of more than StandingAfter or a turn begins a new fit, marked at
// its first count; every point holds the speed of the run it lies in, and
// none is taken across two runs (it would read the pause's mean).
TEST(SpeedHistoryTest, RestartsAreMarkedAndThePointsHoldTheTrueSpeed)
{
    const HistoryCase cases[] = {
        {"play, pause 2 s, play", {{4, 32}, {2, 0}, {3, 32}}, {4 + 2 + 1.0 / 32}, 32},
        {"play, then back", {{4, 32}, {3, -64}}, {4 + 1.0 / 64}, -64},
        {"one run", {{8, 32}}, {}, 32},
        {"wind, pause, play, pause, play", {{2, 128}, {1.5, 0}, {2, 32}, {1.5, 0}, {2, 32}},
         {2 + 1.5 + 1.0 / 32, 2 + 1.5 + 2 + 1.5 + 1.0 / 32}, 32},
    };
    for (const HistoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        SpeedMeter meter(10);
        const double end = Play(meter, c.script);
        const SpeedHistory history = meter.History(end, Roller, 19050);
        ASSERT_EQ(history.restarts.size(), c.restarts.size());
        for (size_t i = 0; i < c.restarts.size(); ++i)
            EXPECT_NEAR(history.restarts[i], c.restarts[i], 1e-9);
        ASSERT_FALSE(history.points.empty());
        // Each point against the stretch that holds it: its speed to a
        // part in a million, both of its ends in that stretch.
        int runs = 0;
        for (const SpeedHistory::Point& point : history.points) {
            runs += point.startsRun ? 1 : 0;
            double start = 0;
            const Stretch* holding = nullptr;
            for (const Stretch& stretch : c.script) {
                if (point.seconds >= start && point.seconds < start + stretch.seconds)
                    holding = &stretch;
                start += stretch.seconds;
            }
            ASSERT_NE(holding, nullptr) << point.seconds;
            EXPECT_NE(holding->eventsPerSecond, 0) << "a point within a pause at " << point.seconds;
            EXPECT_NEAR(point.micrometresPerSecond, holding->eventsPerSecond * EventMicrometres,
                        1e-6 * std::abs(holding->eventsPerSecond * EventMicrometres))
                << point.seconds;
        }
        EXPECT_EQ(runs, static_cast<int>(c.restarts.size()) + 1);
        // The fit and its band span the last run alone.
        ASSERT_TRUE(history.reading.measured);
        EXPECT_NEAR(history.reading.micrometresPerSecond, c.lastSpeed * EventMicrometres,
                    1e-6 * std::abs(c.lastSpeed * EventMicrometres));
        EXPECT_NEAR(history.fitTo, end, 1e-9);
        EXPECT_GE(history.fitFrom, c.restarts.empty() ? end - 10 : c.restarts.back() - 1e-9);
        EXPECT_NEAR(history.from, end - 10, 1e-9);
        EXPECT_EQ(history.to, end);
    }
}

// Past the window, the runs and restarts before it are forgotten; a
// standing tape keeps its last run's points and states no fit.
TEST(SpeedHistoryTest, TheWindowForgetsWhatWentBeforeAndAStandstillStatesNoFit)
{
    SpeedMeter meter(10);
    const double end = Play(meter, {{4, 32}, {2, 0}, {3, 32}});
    const SpeedHistory later = meter.History(end + 8, Roller, 19050);
    EXPECT_EQ(later.reading.motion, TapeMotion::Standing);
    EXPECT_TRUE(later.restarts.empty());  // at 6.03 s, before the window's 7 s start
    EXPECT_EQ(later.fitFrom, later.fitTo);
    ASSERT_FALSE(later.points.empty());
    for (const SpeedHistory::Point& point : later.points)
        EXPECT_GE(point.seconds, later.from);
}

// Whatever the rate, a graph of a few hundred points: a 76.20 cm/s wind on
// a 5 mm roller (about 9700 counts a second) over a minute's window, and a
// roller that shakes, turning at every count.
TEST(SpeedHistoryTest, ThePointsStayFewAtAnyRate)
{
    constexpr uint32_t Small = 5000;
    const double eventsPerSecond = 762000 / (Small * 314158.0 / 2e6);
    SpeedMeter meter(60);
    const double end = Play(meter, {{70, eventsPerSecond}});
    const SpeedHistory fast = meter.History(end, Small, 76200);
    EXPECT_LE(fast.points.size(), SpeedMeter::MaxHistoryCounts);
    EXPECT_GE(fast.points.size(), 100u);  // still a graph
    for (const SpeedHistory::Point& point : fast.points)
        EXPECT_NEAR(point.micrometresPerSecond, 762000, 762000 * 1e-3) << point.seconds;

    SpeedMeter shaken(60);
    for (int64_t i = 0; i < 200000; ++i)
        shaken.Add(static_cast<double>(i) * 1e-4, i % 2);
    const SpeedHistory shaking = shaken.History(20, Roller, 19050);
    EXPECT_LE(shaking.points.size(), SpeedMeter::MaxHistoryCounts);
    EXPECT_LE(shaking.restarts.size(), SpeedMeter::KeptRestarts);
}

struct AxisCase {
    double window;
    std::vector<double> ticks;
};

TEST(SpeedGraphFiguresTest, TheTimeAxisTicksAtRoundSeconds)
{
    const AxisCase cases[] = {
        {10, {-10, -8, -6, -4, -2, 0}},
        {60, {-60, -40, -20, 0}},
        {2, {-2, -1.5, -1, -0.5, 0}},
        {300, {-300, -200, -100, 0}},
    };
    for (const AxisCase& c : cases) {
        const GraphAxis axis = TimeAxis(c.window);
        ASSERT_EQ(axis.ticks.size(), c.ticks.size()) << c.window;
        for (size_t i = 0; i < c.ticks.size(); ++i)
            EXPECT_NEAR(axis.ticks[i], c.ticks[i], 1e-9) << c.window;
    }
    EXPECT_TRUE(TimeAxis(0).ticks.empty());
    EXPECT_TRUE(TimeAxis(std::nan("")).ticks.empty());
}

// The speeds' axis holds the points, the band and the nominal line, with
// room about a steady tape's points.
TEST(SpeedGraphFiguresTest, TheSpeedAxisHoldsAllThatIsDrawn)
{
    SpeedHistory history;
    EXPECT_TRUE(SpeedAxis(history).ticks.empty());  // nothing to draw: "measuring"
    history.points = {{1, 190500, true}, {2, 190500, false}};
    history.nominalMicrometresPerSecond = 190500;
    GraphAxis axis = SpeedAxis(history);
    // 1 % of 19.05 cm/s high (1905 um/s), a tenth of that spare each side:
    // 190500 -+ (952.5 + 190.5).
    EXPECT_NEAR(axis.low, 189357, 1e-6);
    EXPECT_NEAR(axis.high, 191643, 1e-6);
    EXPECT_EQ(axis.ticks, (std::vector<double>{189500, 190000, 190500, 191000, 191500}));
    EXPECT_EQ(TickText(axis.ticks[2], axis.step, 1e-4), "19.05");
    // A band wider than the points widens the axis to hold it.
    history.fitFrom = 1;
    history.fitTo = 2;
    history.reading.micrometresPerSecond = 190000;
    history.reading.uncertaintyPercent = 2;  // +-3800 um/s
    axis = SpeedAxis(history);
    EXPECT_LE(axis.low, 186200);
    EXPECT_GE(axis.high, 193800);
    EXPECT_GE(axis.ticks.size(), 3u);
    EXPECT_LE(axis.ticks.size(), 6u);
    EXPECT_EQ(TickText(-8, 2, 1), "-8");
    EXPECT_EQ(TickText(-1.2, 0.4, 1), "-1.2");
    EXPECT_EQ(TickText(-1e-17, 0.4, 1), "0.0");
}

TEST(SpeedGraphFiguresTest, TheFigureInWords)
{
    SpeedHistory history;
    history.from = -50;
    history.to = 10;
    EXPECT_EQ(SpeedGraphText(history), "Speed over the last 60 s: measuring");
    history.reading.measured = true;
    history.reading.motion = TapeMotion::Playing;
    history.reading.micrometresPerSecond = 190290;
    history.reading.deviationPercent = -0.11;
    history.reading.uncertaintyPercent = 0.05;
    history.reading.nominalSpeed = 19050;
    history.restarts = {3.5};
    EXPECT_EQ(SpeedGraphText(history), "Speed over the last 60 s: 19.03 cm/s, -0.11 % +-0.05 % of 19.05 cm/s; 1 restart");
    history.reading.motion = TapeMotion::WindingBack;
    history.reading.micrometresPerSecond = -1523000;
    history.reading.uncertaintyPercent = 0.2;
    history.reading.nominalSpeed = 0;
    history.restarts = {3.5, 4};
    EXPECT_EQ(SpeedGraphText(history), "Speed over the last 60 s: winding back 152.30 cm/s +-0.20 %; 2 restarts");
    history.reading.motion = TapeMotion::Standing;
    EXPECT_EQ(SpeedGraphText(history), "Speed over the last 60 s: standing; 2 restarts");
}

}  // namespace
}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The deck's state: what moves the tape moves the counter and the marks
// alike, what moves the display moves no mark, and the watchers are told.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "counter/Counter.h"
#include "counter/CounterConstants.h"
#include "deck/TapeDeck.h"
#include "runtime/Exception.h"
#include "tape/PlanValues.h"
#include "tape/TapeTexts.h"
#include "ReelScript.h"

namespace reelwise {
namespace {

// A deck and a board as they are, for the meter's scenarios. The tape
// moves by a script of a user's actions (play, stop, wind back: speeds in
// um/s, negative back, changing at once); the roller gives an event as
// the tape crosses each twentieth of its circumference (pi d / 20, the real
// one, not the counter's 3.14158); the board stamps each event's line with
// its own micros(), a 32-bit register that runs `clockPpm` fast and wraps;
// the line reaches the computer late by an uneven 1 to 16 ms (USB polling,
// the system's scheduling), never early and never before the line before
// it; some lines come without the board's time.
struct Action {
    double seconds;
    double micrometresPerSecond;
};
struct Board {
    double clockPpm = 0;
    uint32_t firstMicros = 4294000000u;  // wraps within the first seconds
    bool timed = true;
    int bareEvery = 0;                   // every n-th line without its time; 0: none
    double latencyLow = 0.001, latencyHigh = 0.016;
    // A reader that takes what came every so often (seconds; 0: each line
    // as it comes), and a first line held up as the port opens.
    double readEvery = 0;
    double firstDelay = 0;
    unsigned seed = 1;
};
struct Line {
    SensorCount count;
    double seconds;   // the true time of its edge, from the start
    double speed;     // the tape's true speed then, um/s
};

std::vector<Line> Play(const std::vector<Action>& script, uint32_t diameter, const Board& board,
                       TapeDeck::Clock::time_point start)
{
    const double eventLength = 3.14159265358979 * diameter / 20;  // micrometres
    std::mt19937 random(board.seed);
    // mt19937's words are the same on every platform; the library's
    // distributions are not.
    const auto latency = [&](std::mt19937& r) {
        return board.latencyLow + (board.latencyHigh - board.latencyLow) * static_cast<double>(r() >> 8) / 16777216.0;
    };
    std::vector<Line> lines;
    double lastArrival = 0;
    const auto send = [&](int64_t count, double t, double speed) {
        SensorCount line;
        line.count = 1000 + count;
        line.reference = lines.empty();
        const bool bare = !board.timed ||
                          (board.bareEvery > 0 && (lines.size() + 1) % static_cast<size_t>(board.bareEvery) == 0);
        if (!bare) {
            const double micros = std::fmod(board.firstMicros + t * (1 + board.clockPpm * 1e-6) * 1e6, 4294967296.0);
            line.boardMicroseconds = static_cast<uint32_t>(micros);
        }
        double arrival = std::max(lastArrival, t + latency(random) + (lines.empty() ? board.firstDelay : 0));
        if (board.readEvery > 0)
            arrival = std::ceil(arrival / board.readEvery) * board.readEvery;
        lastArrival = arrival;
        line.arrival =
            start + std::chrono::duration_cast<TapeDeck::Clock::duration>(std::chrono::duration<double>(lastArrival));
        lines.push_back({line, t, speed});
    };
    // The count c holds while the tape lies within [c, c + 1) event lengths.
    double t = 0, x = 0.5 * eventLength;
    int64_t c = 0;
    send(0, 0, 0);
    for (const Action& action : script) {
        const double end = t + action.seconds, v = action.micrometresPerSecond;
        while (v != 0) {
            const double edge = static_cast<double>(v > 0 ? c + 1 : c) * eventLength;
            const double when = t + (edge - x) / v;
            if (when > end)
                break;
            t = when;
            x = edge;
            c += v > 0 ? 1 : -1;
            send(c, t, v);
        }
        x += v * (end - t);
        t = end;
    }
    return lines;
}

// The deck fed the lines, read after each as listen reads it.
struct Played {
    std::vector<std::pair<Line, SpeedReading>> readings;
};
Played Feed(TapeDeck& deck, const std::vector<Line>& lines)
{
    Played played;
    for (const Line& line : lines) {
        try {
            deck.TakeSensorCount(line.count, cmSigned6);
        } catch (const Exception&) {
            // A speed of 0 fails the counter's reading; the tape moved.
        }
        played.readings.emplace_back(line, deck.Speed(line.count.arrival));
    }
    return played;
}

constexpr double Play1905 = 190500;  // um/s

// The deck's counter with another selected speed (10 um/s): 0 too, which
// only a settings file holds.
void SelectSpeed(TapeDeck& deck, int32_t speed)
{
    Counter counter = deck.CounterState();
    counter.FSpeed = speed;
    deck.RestoreCounter(counter);
}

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
    // Every line arrived at once, as a log played back: no arrival checks
    // the board's clock, and the line says so.
    EXPECT_EQ(reading.clock, ClockRate::Source::Unchecked);
    EXPECT_TRUE(SpeedLine(reading).ends_with(" % by the board's clock, unchecked")) << SpeedLine(reading);
    // The board begins anew: no jump of the tape.
    deck.TakeSensorCount({5, true, 0u, start}, cmSigned6);
    EXPECT_EQ(deck.Marks().Here(), 100);
    EXPECT_EQ(told, 102);  // once a count
    deck.ChooseMeterWindow(60);
    EXPECT_EQ(told, 103);
    deck.Unwatch(id);
    deck.ChooseMeterWindow(10);
    EXPECT_EQ(told, 103);
}

// Every reading that states a speed holds the tape's true speed within its
// stated uncertainty: a mix of two runs, a bare line read as an event's
// time or a board's clock taken as exact each breaks it. Timed by the
// arrivals, whose lag the fit's residuals tell only as well as a few
// counts can, 95 % of the readings hold it and none lies beyond one and a
// half times it.
enum class Timing { Board, Arrivals };
void ExpectEveryReadingHoldsTheTruth(const Played& played, double nominal = Play1905, Timing timing = Timing::Board)
{
    const double beyond = timing == Timing::Board ? 1 : 1.5;
    int measured = 0, outside = 0;
    for (const auto& [line, reading] : played.readings) {
        if (!reading.measured || reading.motion == TapeMotion::Standing)
            continue;
        ++measured;
        const double error = std::abs(reading.micrometresPerSecond - line.speed) / std::abs(line.speed) * 100;
        if (error > reading.uncertaintyPercent)
            ++outside;
        ASSERT_LE(error, beyond * reading.uncertaintyPercent)
            << "at " << line.seconds << " s, the truth " << line.speed << " um/s: " << SpeedLine(reading);
        if (reading.motion == TapeMotion::Playing) {
            const double truth = 100 * (line.speed - nominal) / nominal;
            ASSERT_NEAR(reading.deviationPercent, truth, beyond * reading.uncertaintyPercent)
                << "at " << line.seconds << " s: " << SpeedLine(reading);
        }
    }
    EXPECT_GT(measured, 0);
    EXPECT_LE(outside, measured / 20);
}

// Regression: the meter once fitted one line through a run, the pause
// after it and the run after that (-5.00 % for a tape at 19.05 cm/s on
// both), and through a cue back (-5.92 %).
TEST(TapeDeckMeterTest, FitsOneContinuousRunOnly)
{
    const struct {
        const char* what;
        std::vector<Action> script;
    } cases[] = {
        {"play 60, pause 5, play 5", {{60, Play1905}, {5, 0}, {5, Play1905}}},
        {"play 60, back 5, play 30", {{60, Play1905}, {5, -Play1905}, {30, Play1905}}},
        {"play 20, back at 1.5 m/s 3, stop 0.5, play 10", {{20, Play1905}, {3, -1500000}, {0.5, 0}, {10, Play1905}}},
    };
    for (const auto& c : cases) {
        // By the board's times, 300 ppm slow, and by the arrivals alone.
        for (const bool timed : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (timed ? ", the board's times" : ", the arrivals"));
            TapeDeck deck;
            deck.ChooseMeterWindow(60);
            Board board;
            board.timed = timed;
            board.clockPpm = -300;
            const auto start = TapeDeck::Clock::now();
            const Played played = Feed(deck, Play(c.script, deck.CounterState().FDiameter, board, start));
            ExpectEveryReadingHoldsTheTruth(played, Play1905, timed ? Timing::Board : Timing::Arrivals);
            const SpeedReading last = played.readings.back().second;
            ASSERT_TRUE(last.measured) << SpeedLine(last);
            EXPECT_EQ(last.motion, TapeMotion::Playing) << SpeedLine(last);
        }
    }
}

// The speed a recording was played at outlives the playing: a deck 1 %
// slow played, then wound back to the start and left standing, still
// tells the speed it played at (a mark's time in the recording goes by
// it), while the meter itself reads the winding and the standstill. A
// new tape forgets it.
TEST(TapeDeckMeterTest, TheLastPlayingSpeedOutlivesTheStop)
{
    TapeDeck deck;
    deck.ChooseMeterWindow(30);
    const double slow = Play1905 * 0.99;
    const auto start = TapeDeck::Clock::now();
    const Played played = Feed(deck, Play({{40, slow}, {2, 0}, {5, -1500000}, {3, 0}}, deck.CounterState().FDiameter,
                                          {}, start));
    const SpeedReading now = played.readings.back().second;
    EXPECT_NE(now.motion, TapeMotion::Playing) << SpeedLine(now);
    ASSERT_TRUE(deck.LastPlaying().has_value());
    const SpeedReading kept = *deck.LastPlaying();
    EXPECT_EQ(kept.motion, TapeMotion::Playing);
    EXPECT_NEAR(kept.micrometresPerSecond, slow, slow * kept.uncertaintyPercent / 100) << SpeedLine(kept);
    deck.NewTape();
    EXPECT_FALSE(deck.LastPlaying().has_value());
}

// The settings file keeps the last playing speed, written as an edit: once
// as the meter first measures the tape playing, not again while a steady
// deck's readings wander within their noise, again where the deck's speed
// moves (1 % slow, then 1 % fast), and once more as another selected speed
// forgets it. A standstill keeps it and tells nothing the file keeps.
TEST(TapeDeckMeterTest, TheLastPlayingSpeedIsAnEditOnlyWhereItMoves)
{
    TapeDeck deck;
    deck.ChooseMeterWindow(30);
    int edits = 0;
    std::vector<double> told;
    deck.WatchEdits([&] {
        ++edits;
        told.push_back(deck.LastPlaying() ? deck.LastPlaying()->micrometresPerSecond : 0);
    });
    const double slow = Play1905 * 0.99, fast = Play1905 * 1.01;
    const auto start = TapeDeck::Clock::now();
    const std::vector<Line> lines =
        Play({{120, slow}, {3, 0}, {120, fast}, {3, 0}}, deck.CounterState().FDiameter, {}, start);
    // Readings once a second of arrivals: some 240 of the tape playing.
    const auto atSecond = [&](double seconds) {
        return std::find_if(lines.begin(), lines.end(), [&](const Line& l) { return l.seconds >= seconds; });
    };
    Feed(deck, {lines.begin(), atSecond(121)});
    ASSERT_TRUE(deck.LastPlaying().has_value());
    EXPECT_GE(edits, 1);
    EXPECT_LE(edits, 4) << "a steady deck's speed written at each reading";
    EXPECT_NEAR(told.front(), slow, slow * 0.01);
    EXPECT_NEAR(told.back(), slow, slow * deck.LastPlaying()->uncertaintyPercent / 100 + 0.0005 * slow);
    const int slowEdits = edits;
    Feed(deck, {atSecond(121), lines.end()});
    EXPECT_GT(edits, slowEdits);
    EXPECT_LE(edits, slowEdits + 4);
    EXPECT_NEAR(told.back(), fast, fast * 0.005);
    EXPECT_NEAR(deck.LastPlaying()->micrometresPerSecond, fast, fast * 0.005);  // kept through the stop

    const int playedEdits = edits;
    deck.ApplySpeed(2, cmSigned6);  // 38.10 cm/s selected: forgotten, and written so
    EXPECT_FALSE(deck.LastPlaying().has_value());
    EXPECT_EQ(edits, playedEdits + 1);
    EXPECT_EQ(told.back(), 0);
    deck.ApplySpeed(1, cmSigned6);  // nothing kept to forget
    EXPECT_EQ(edits, playedEdits + 1);
}

// The speed the settings file kept is the deck's last playing speed again
// where it was measured with the speed selected now and lies near a deck's
// speed; restoring it is no edit, and the first reading within its noise
// is none either.
TEST(TapeDeckMeterTest, AKeptPlayingSpeedIsRestoredForItsSelectedSpeedOnly)
{
    const struct {
        const char* what;
        double speed;  // um/s
        int32_t selected;
        bool taken;
    } cases[] = {
        {"1 % slow, 19.05 selected", 188595, 19050, true},
        {"measured with 9.525 selected", 188595, 9525, false},
        {"near no deck's speed", 270000, 19050, false},
        {"no speed", 0, 19050, false},
        {"9.525 played, 19.05 selected", 95000, 19050, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TapeDeck deck;
        int told = 0, edits = 0;
        deck.Watch([&] { ++told; });
        deck.WatchEdits([&] { ++edits; });
        ASSERT_EQ(deck.CounterState().FSpeed, 19050);
        EXPECT_EQ(deck.RestorePlaying(c.speed, c.selected), c.taken);
        EXPECT_EQ(deck.LastPlaying().has_value(), c.taken);
        EXPECT_EQ(told, c.taken ? 1 : 0);
        EXPECT_EQ(edits, 0);
        if (!c.taken)
            continue;
        EXPECT_EQ(deck.LastPlaying()->micrometresPerSecond, c.speed);
        EXPECT_EQ(deck.LastPlaying()->motion, TapeMotion::Playing);
        EXPECT_TRUE(deck.LastPlaying()->measured);
        EXPECT_EQ(deck.LastPlaying()->selectedSpeed, c.selected);
        deck.NewTape();
        EXPECT_FALSE(deck.LastPlaying().has_value());
    }
}

// Regression: a line without the board's time once restarted the board's
// time base at its arrival: one in 1270 read +0.95 % for ten seconds, one
// in nine 24.49 cm/s winding forward, one in two measuring for ever.
TEST(TapeDeckMeterTest, ALineWithoutTheBoardsTimeIsNoEventsTime)
{
    for (const int bareEvery : {1270, 9, 2}) {
        for (const double window : {10.0, 60.0}) {
            SCOPED_TRACE("every " + std::to_string(bareEvery) + "th line bare, window " + std::to_string(window));
            TapeDeck deck;
            deck.ChooseMeterWindow(window);
            Board board;
            board.bareEvery = bareEvery;
            board.readEvery = 0.03;
            board.firstDelay = 0.1;
            const auto start = TapeDeck::Clock::now();
            const Played played =
                Feed(deck, Play({{70, Play1905 * 0.995}}, deck.CounterState().FDiameter, board, start));
            ExpectEveryReadingHoldsTheTruth(played);
            const SpeedReading last = played.readings.back().second;
            ASSERT_TRUE(last.measured);
            EXPECT_EQ(last.motion, TapeMotion::Playing);
        }
    }
}

// Regression: the drift was once taken against the selected speed: a
// deck at 9.525 cm/s read -50.00 % with 19.05 selected, and +0.00 % with
// none. It is taken against the deck's speed the tape plays at.
TEST(TapeDeckMeterTest, TakesTheDriftAgainstTheSpeedTheTapePlaysAt)
{
    const struct {
        int32_t selected;
        double speed;         // um/s
        double drift;         // percent
        std::string ending;   // of the meter's line
    } cases[] = {
        {19050, 95250, 0.0, " % of 9.525 cm/s, not the selected 19.05"},
        {0, 190500, -0.5, " % of 19.05 cm/s, none selected"},
        {9525, 381000, 1.0, " % of 38.10 cm/s, not the selected 9.525"},
        {19050, 190500, 0.5, " %"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ending);
        TapeDeck deck;
        deck.ChooseMeterWindow(60);
        SelectSpeed(deck, c.selected);
        const auto start = TapeDeck::Clock::now();
        const Played played =
            Feed(deck, Play({{65, c.speed * (1 + c.drift / 100)}}, deck.CounterState().FDiameter, {}, start));
        ExpectEveryReadingHoldsTheTruth(played, c.speed);
        const SpeedReading last = played.readings.back().second;
        ASSERT_TRUE(last.measured);
        const std::string line = SpeedLine(last);
        EXPECT_TRUE(line.ends_with(c.ending)) << line;
    }
}

// The board's clock is measured against the computer's as the lines
// arrive: a resonator off by 3000 ppm either way, every line late by an
// uneven 1 to 16 ms, and a deck 0.5 % slow. Regression: the board's clock
// was once taken as exact, and a board 0.2 % fast read a deck 0.5 % slow as
// -0.70 % +-0.05 %.
TEST(TapeDeckMeterTest, MeasuresTheBoardsClockAgainstTheArrivals)
{
    for (const double ppm : {3000.0, -3000.0, 2000.0}) {
        for (const unsigned seed : {1u, 2u, 3u}) {
            SCOPED_TRACE("clock " + std::to_string(ppm) + " ppm, seed " + std::to_string(seed));
            TapeDeck deck;
            deck.ChooseMeterWindow(60);
            Board board;
            board.clockPpm = ppm;
            board.seed = seed;
            const auto start = TapeDeck::Clock::now();
            const Played played = Feed(
                deck, Play({{50, Play1905 * 0.995}, {3, 0}, {90, Play1905 * 0.995}}, deck.CounterState().FDiameter,
                           board, start));
            ExpectEveryReadingHoldsTheTruth(played);
            // A minute's run: the clock's part is small beside one event.
            const SpeedReading last = played.readings.back().second;
            ASSERT_TRUE(last.measured);
            EXPECT_LT(last.uncertaintyPercent, 0.08) << SpeedLine(last);
        }
    }
}

// A board that stops sending its time, its lines going on bare: after
// SensorClock::BoardSilentAfter the arrivals time the counts, a new run
// begins, and the meter measures again by them.
TEST(TapeDeckMeterTest, ABoardThatStopsSendingItsTimeIsTimedByTheArrivals)
{
    TapeDeck deck;
    deck.ChooseMeterWindow(10);
    const auto start = TapeDeck::Clock::now();
    std::vector<Line> lines = Play({{40, Play1905 * 0.995}}, deck.CounterState().FDiameter, {}, start);
    for (Line& line : lines) {
        if (line.seconds > 20)
            line.count.boardMicroseconds = std::nullopt;
    }
    const Played played = Feed(deck, lines);
    ExpectEveryReadingHoldsTheTruth(played, Play1905, Timing::Arrivals);
    bool measuringAgain = false;
    for (const auto& [line, reading] : played.readings) {
        if (line.seconds > 20 && line.seconds < 20 + SensorClock::BoardSilentAfter) {
            EXPECT_EQ(reading.clock, ClockRate::Source::Measured) << line.seconds;
        }
        if (line.seconds > 21 + SensorClock::BoardSilentAfter) {
            EXPECT_EQ(reading.clock, ClockRate::Source::Arrivals) << line.seconds;
            measuringAgain = measuringAgain || reading.measured;
        }
    }
    EXPECT_TRUE(measuringAgain);
    EXPECT_EQ(played.readings.back().second.motion, TapeMotion::Playing);
}

TEST(TapeDeckTest, AFailingStepMovesTheTapeAsItMovesTheCount)
{
    TapeDeck deck;
    SelectSpeed(deck, 0);  // the reading fails after the count moved
    EXPECT_THROW(deck.StepEvents(3, cmSigned6), EDivByZero);
    deck.TakeSensorCount({0, true}, cmSigned6);
    EXPECT_THROW(deck.TakeSensorCount({7, false}, cmSigned6), EDivByZero);
    EXPECT_EQ(deck.CounterState().FEvents, 10);
    EXPECT_EQ(deck.Marks().Here(), 10);
}

TEST(TapeDeckTest, StepsMoveMarksResetsAndTypedCountsDoNot)
{
    TapeDeck deck;
    deck.ApplyStep(1000);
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

// Every intent ends in one notice to the watchers, and one to an edits
// watcher where it changed what the settings file keeps; a refused one
// tells no one; a button's or a field's operation that the counter fails
// tells no one (the main window shows nothing of it either), a sensor's
// count that fails is told. The main window no longer tells the Tape
// window itself: an intent that told twice, or not at all, leaves it
// redrawing twice or stale.
TEST(TapeDeckTest, EachIntentTellsOnceARefusedOneNever)
{
    using Act = std::function<void(TapeDeck&)>;
    const Act none = [](TapeDeck&) {};
    // A deck whose reading fails (a speed of 0), and one with a mark.
    const Act stalled = [](TapeDeck& deck) { SelectSpeed(deck, 0); };
    const Act marked = [](TapeDeck& deck) {
        deck.StepEvents(50, cmSigned6);
        deck.AddMark();
    };
    Counter stored;
    stored.FEvents = 120;
    stored.FStep = 300;
    TapeDeck::Plan plan;
    plan.length = 548640000;
    const struct {
        const char* what;
        Act before;
        Act act;
        int told;
        int edits;
        bool fails = false;
    } cases[] = {
        {"RestoreCounter", none, [&](TapeDeck& d) { d.RestoreCounter(stored); }, 1, 0},
        {"Recount", none, [](TapeDeck& d) { d.Recount(cmUnsigned6); }, 1, 0},
        {"StepEvents", none, [](TapeDeck& d) { d.StepEvents(-3, cmSigned6); }, 1, 0},
        {"StepLarge", none, [](TapeDeck& d) { d.StepLarge(1, cmSigned6); }, 1, 0},
        {"ResetCounter", marked, [](TapeDeck& d) { d.ResetCounter(); }, 1, 0},
        {"ForceOverflow", none, [](TapeDeck& d) { d.ForceOverflow(cmSigned6); }, 1, 0},
        {"ApplyDiameter", none, [](TapeDeck& d) { d.ApplyDiameter(40, cmSigned6); }, 1, 0},
        {"ApplySpeed", none, [](TapeDeck& d) { d.ApplySpeed(2, cmSigned6); }, 1, 0},
        {"ApplySpeed, no item", none, [](TapeDeck& d) { d.ApplySpeed(-1, cmSigned6); }, 1, 0},
        {"ApplyStep", none, [](TapeDeck& d) { d.ApplyStep(1000); }, 1, 0},
        {"ApplyEvents", none, [](TapeDeck& d) { d.ApplyEvents(77, cmSigned6); }, 1, 0},
        {"ApplyMode", none, [](TapeDeck& d) { d.ApplyMode(cmUnsigned6); }, 1, 0},
        {"TakeSensorCount", none, [](TapeDeck& d) { d.TakeSensorCount({1000, true}, cmSigned6); }, 1, 0},
        {"TakeSensorCounts",
         none,
         [](TapeDeck& d) {
             const SensorCount round[] = {{0, true}, {4, false}, {9, false}};
             EXPECT_EQ(d.TakeSensorCounts(round, cmSigned6), "");
         },
         1, 0},
        {"RestartSensor", none, [](TapeDeck& d) { d.RestartSensor(); }, 1, 0},
        {"ChooseMeterWindow", none, [](TapeDeck& d) { d.ChooseMeterWindow(60); }, 1, 0},
        {"StartRun", none, [](TapeDeck& d) { d.StartRun(); }, 1, 0},
        {"AddMark", none, [](TapeDeck& d) { d.AddMark(); }, 1, 1},
        {"RenameMark", marked, [](TapeDeck& d) { EXPECT_TRUE(d.RenameMark(1, "Coda")); }, 1, 1},
        {"DeleteMark", marked, [](TapeDeck& d) { EXPECT_TRUE(d.DeleteMark(1)); }, 1, 1},
        {"ChoosePlan", none, [&](TapeDeck& d) { EXPECT_TRUE(d.ChoosePlan(plan)); }, 1, 1},
        {"ChooseLength", none, [](TapeDeck& d) { EXPECT_TRUE(d.ChooseLength(548640000)); }, 1, 1},
        {"ChooseStart", marked, [](TapeDeck& d) { EXPECT_TRUE(d.ChooseStart(1)); }, 1, 1},
        {"ChooseRecording", none, [](TapeDeck& d) { EXPECT_TRUE(d.ChooseRecording(27000)); }, 1, 1},
        {"ChooseHub", none, [](TapeDeck& d) { EXPECT_TRUE(d.ChooseHub(60000, true)); }, 1, 1},
        {"NewTape", marked, [](TapeDeck& d) { d.NewTape(); }, 1, 1},
        {"ResetReelFaults", none, [](TapeDeck& d) { d.ResetReelFaults(); }, 1, 0},
        {"RestoreTape", none, [&](TapeDeck& d) { d.RestoreTape(10, {{"Zero", 0, 0}}, plan); }, 1, 0},
        // Refused: nothing changes.
        {"ChooseLength, out of range", none, [](TapeDeck& d) { EXPECT_FALSE(d.ChooseLength(-1)); }, 0, 0},
        {"ChooseStart, no such mark", none, [](TapeDeck& d) { EXPECT_FALSE(d.ChooseStart(7)); }, 0, 0},
        {"ChoosePlan, the same again", none, [](TapeDeck& d) { EXPECT_TRUE(d.ChoosePlan(d.TapePlan())); }, 0, 0},
        {"RenameMark, the zero mark", marked,
         [](TapeDeck& d) { EXPECT_FALSE(d.RenameMark(TapeMarks::ZeroId, "Start")); }, 0, 0},
        {"DeleteMark, the zero mark", marked,
         [](TapeDeck& d) { EXPECT_FALSE(d.DeleteMark(TapeMarks::ZeroId)); }, 0, 0},
        // The counter fails: the window's handler ends there, untold.
        {"StepEvents, a speed of 0", stalled, [](TapeDeck& d) { d.StepEvents(1, cmSigned6); }, 0, 0, true},
        {"StepLarge, a speed of 0", stalled, [](TapeDeck& d) { d.StepLarge(-1, cmSigned6); }, 0, 0, true},
        {"ApplyEvents, a speed of 0", stalled, [](TapeDeck& d) { d.ApplyEvents(5, cmSigned6); }, 0, 0, true},
        {"ForceOverflow, a roller of 0", [](TapeDeck& d) { d.ApplyDiameter(0, cmSigned6); },
         [](TapeDeck& d) { d.ForceOverflow(cmSigned6); }, 0, 0, true},
        {"Recount, a speed of 0", stalled, [](TapeDeck& d) { d.Recount(cmSigned6); }, 0, 0, true},
        // A sensor's count moves the tape whether or not the reading fails.
        {"TakeSensorCount, a speed of 0",
         [](TapeDeck& d) {
             SelectSpeed(d, 0);
             d.TakeSensorCount({0, true}, cmSigned6);
         },
         [](TapeDeck& d) { d.TakeSensorCount({3, false}, cmSigned6); }, 1, 0, true},
        {"TakeSensorCounts, a speed of 0",
         stalled,
         [](TapeDeck& d) {
             const SensorCount round[] = {{0, true}, {4, false}, {9, false}};
             EXPECT_EQ(d.TakeSensorCounts(round, cmSigned6), "Division by zero");
         },
         1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TapeDeck deck;
        c.before(deck);
        int told = 0, edits = 0;
        deck.Watch([&] { ++told; });
        deck.WatchEdits([&] { ++edits; });
        if (c.fails)
            EXPECT_THROW(c.act(deck), Exception);
        else
            c.act(deck);
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(edits, c.edits);
    }
}

// The counter's figures as the settings file keeps them are taken as they
// are, the reading only at Recount, as the main window's start needs: its
// fields adjust the figures in between.
TEST(TapeDeckTest, ARestoredCounterReadsOnlyWhenRecounted)
{
    TapeDeck deck;
    Counter stored;
    stored.FEvents = 3200;  // 19.05 m on the 37.9 mm roller: 100 s at 19.05 cm/s
    stored.FDiameter = 37900;
    stored.FSpeed = 19050;
    stored.FStep = 70000;   // beyond the step field: held there, not here
    stored.FMetrage = 5;    // not kept in the file: not taken
    stored.FReading = 9;
    deck.RestoreCounter(stored);
    EXPECT_EQ(deck.CounterState().FEvents, 3200);
    EXPECT_EQ(deck.CounterState().FStep, 70000);
    EXPECT_EQ(deck.CounterState().FMetrage, 0);
    EXPECT_EQ(deck.CounterState().FReading, 0);
    deck.Recount(cmSigned6);
    // 3200 events of 37900 * 3.14158 / 20 um: 19050541 um, 1000.03 tenths
    // at 19.05 cm/s, 100 s.
    EXPECT_EQ(deck.CounterState().FMetrage, 19050541);
    EXPECT_EQ(deck.CounterState().FReading, 100);
    EXPECT_EQ(deck.Marks().Here(), 0);  // the tape did not move
}

// A round of counts: one that fails stops none after it, and the round
// gives the first failure's message.
TEST(TapeDeckTest, ARoundOfCountsTakesEveryCountPastAFailure)
{
    TapeDeck deck;
    SelectSpeed(deck, 0);
    const SensorCount round[] = {{0, true}, {4, false}, {9, false}};
    EXPECT_EQ(deck.TakeSensorCounts(round, cmSigned6), "Division by zero");
    EXPECT_EQ(deck.CounterState().FEvents, 9);
    EXPECT_EQ(deck.Marks().Here(), 9);
    SelectSpeed(deck, 19050);
    const SensorCount later[] = {{12, false}};
    EXPECT_EQ(deck.TakeSensorCounts(later, cmSigned6), "");
    EXPECT_EQ(deck.Marks().Here(), 12);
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
    // The roller's interrupt reads its edge's time this late (another
    // interrupt ahead of it), the reel's reads its pulse's on time: a pulse
    // just after an edge reads a little before it.
    double edgesLate = 0;  // seconds
    int readBack = 0;      // lines whose time read before the line ahead of theirs
    bool first = true;
    int64_t lastCount = 0;
    uint32_t lastTurns = 0;
    double lastSeconds = 0;
    double lastRead = 0;  // the board's reading of the last line's time
    int outside = 0, known = 0;

    void Take(const reelscript::BoardLine& line)
    {
        const bool pulse = line.turns && turnsFrom + *line.turns != lastTurns;
        const double before = lastRead;
        lastCount = countFrom + line.count;
        lastSeconds = secondsFrom + line.seconds;
        lastRead = lastSeconds + (pulse ? 0 : edgesLate);
        readBack += !first && SimulatedTapeMicroseconds(lastRead) < SimulatedTapeMicroseconds(before) ? 1 : 0;
        if (line.turns)
            lastTurns = turnsFrom + *line.turns;
        const int64_t sent = wraps32 ? static_cast<int64_t>(static_cast<uint32_t>(lastCount)) : lastCount;
        SensorCount count{sent, first, SimulatedTapeMicroseconds(lastRead),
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
    deck.ChooseHub(60000, false);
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

    deck.AddMark();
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
    deck.ChooseHub(60000, false);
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

// Regression: a pulse read a few microseconds before the edge ahead of it
// (each interrupt late by its own latency) was taken as the board's
// register wrapping, 71 minutes on; the pulse fell at its event's far end,
// a turn off the pack's trend: a false slip, some four over a 7" reel wound
// fast. Wound forward to its end and back onto the reel at 4.8 m/s (an
// event of 1.2 ms), no pulse is a slip and every figure holds the truth.
TEST(TapeDeckTest, APulseReadJustBeforeItsEdgeIsNoSlip)
{
    const reelscript::WoundPack pack{60000, 85000, 35};
    constexpr double Wind = 4.8e6;  // um/s
    const double length = reelscript::PackModel(pack).Length();
    struct Case {
        const char* name;
        std::initializer_list<reelscript::Act> script;
        double startAt;  // um played at the start
    };
    for (const Case& c : {Case{"forward", {reelscript::Play(200, Wind)}, 0},
                          Case{"back", {reelscript::Back(200, Wind)}, length - 1e6}}) {
        TapeDeck deck;
        deck.ChooseHub(60000, false);
        DeckBoard board{deck};
        board.edgesLate = 10e-6;
        reelscript::PlayScript(
            reelscript::PackModel(pack), c.script, [&](const reelscript::BoardLine& line) { board.Take(line); },
            {.startAt = c.startAt});
        EXPECT_GT(board.readBack, 0) << c.name << ": no pulse read before its edge";
        EXPECT_EQ(deck.Reel().Faults().Total(), 0) << c.name << ": " << ReelFaultsText(deck.Reel().Faults());
        EXPECT_GT(board.known, 1000) << c.name;
        EXPECT_EQ(board.outside, 0) << c.name;
    }
}

}  // namespace
}  // namespace reelwise

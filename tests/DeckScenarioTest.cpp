// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The tape's figures judged against a simulated deck's truth, as a tracking
// filter is judged: in every reading (one a second), the figure's error
// divided by the uncertainty it states (about two standard deviations)
// must stay within 1, not only on average. The simulated deck (sim/) models
// what the program must not assume: ramps, pauses, reversals, a board's
// clock off by thousands of ppm, jitter, USB latency, merged lines, packs of
// uneven pitch.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "counter/Counter.h"
#include "deck/TapeDeck.h"
#include "tape/TapeTexts.h"
#include "sim/Deck.h"
#include "sim/DeckKinds.h"
#include "sim/ScenarioRun.h"

namespace reelwise {
namespace {

using sim::DeckTruth;
using sim::SimulatedLine;

// A reading's error against its stated bound: >1 fails.
double Ratio(double error, double bound)
{
    if (std::abs(error) == 0)
        return 0;
    return bound > 0 ? std::abs(error) / bound : std::numeric_limits<double>::infinity();
}

// The worst reading of one figure: its time, the truth, the figure and its
// stated uncertainty, and how many readings were judged.
struct Worst {
    const char* what;
    const char* unit;
    double scale;  // the unit's micrometres (or 1)
    double ratio = -1;
    double seconds = 0, truth = 0, figure = 0, uncertainty = 0;
    int judged = 0;

    void Take(double at, double truthValue, double figureValue, double bound)
    {
        ++judged;
        const double r = Ratio(figureValue - truthValue, bound);
        if (r > ratio) {
            ratio = r;
            seconds = at;
            truth = truthValue;
            figure = figureValue;
            uncertainty = bound;
        }
    }
    std::string Text() const
    {
        if (judged == 0)
            return std::string(what) + ": no reading judged";
        char text[256];
        std::snprintf(text, sizeof text,
                      "%s: worst of %d readings at %.0f s: truth %.4g %s, figure %.4g %s, stated uncertainty %.4g %s, "
                      "error/uncertainty %.3g",
                      what, judged, seconds, truth / scale, unit, figure / scale, unit, uncertainty / scale, unit, ratio);
        return text;
    }
    // Printed whether it passes or not: the figures the report quotes.
    void Report() const { std::printf("[ judge    ] %s\n", Text().c_str()); }
};

// The program fed by a simulated deck played through a script: the
// deck's lines become the sensor's counts as they arrive.
class ProgramOnDeck {
public:
    ProgramOnDeck(const sim::Deck::Settings& settings, const char* script)
        : deck_(settings), run_(deck_, Actions(script)), base_(TapeDeck::Clock::now())
    {
        // The counter's roller and speed: the true roller, the deck's nominal speed.
        Counter counter;
        counter.FDiameter = static_cast<uint32_t>(std::lround(settings.roller.diameter));
        counter.FSpeed = static_cast<int32_t>(std::lround(settings.transport.nominalSpeed / 10));
        program_.RestoreCounter(counter);
        // The reel's hub as the user chose it: a common reel's, with its spread.
        program_.ChooseHub(static_cast<uint32_t>(std::lround(settings.supply.hubDiameter)), false);
    }

    TapeDeck& Program() { return program_; }
    sim::Deck& Deck() { return deck_; }
    sim::ScenarioRun& Run() { return run_; }

    // Runs to `seconds` and reads the program's figures and the truth.
    void RunUntil(double seconds)
    {
        run_.RunUntil(seconds, [this](const SimulatedLine& line) { Feed(line); });
    }
    TapeDeck::Clock::time_point At(double seconds) const
    {
        return base_ + std::chrono::duration_cast<TapeDeck::Clock::duration>(std::chrono::duration<double>(seconds));
    }
    DeckTruth Truth() const { return deck_.Truth(); }
    int64_t Lines() const { return lines_; }
    // The lines whose board time read before the timed line ahead of them.
    int64_t ReadBack() const { return readBack_; }

private:
    static std::vector<sim::ScenarioAction> Actions(const char* script)
    {
        const sim::Scenario scenario = sim::ParseScenario(script);
        EXPECT_EQ(scenario.error, "") << script;
        return scenario.actions;
    }
    void Feed(const SimulatedLine& line)
    {
        const SensorCount count{line.count, lines_ == 0, line.boardMicroseconds, At(line.arrivalSeconds),
                                line.reelTurns};
        program_.TakeSensorCount(count, cmSigned6);
        ++lines_;
        if (line.boardMicroseconds) {
            // Back when the register's difference, wrapping, exceeds half its range.
            if (lastMicros_ && *line.boardMicroseconds - *lastMicros_ > 0x80000000u)
                ++readBack_;
            lastMicros_ = line.boardMicroseconds;
        }
    }

    TapeDeck program_;
    sim::Deck deck_;
    sim::ScenarioRun run_;
    TapeDeck::Clock::time_point base_;
    int64_t lines_ = 0;
    int64_t readBack_ = 0;
    std::optional<uint32_t> lastMicros_;
};

// The deck's drift from the counter's selected speed (percent) at a truth.
double TrueDeviation(const DeckTruth& truth, const sim::Deck::Settings& settings)
{
    return (truth.speed / settings.transport.nominalSpeed - 1) * 100;
}

// The speed meter's figure judged where it says the tape plays and the
// tape does play at its speed.
void JudgeSpeed(ProgramOnDeck& run, const sim::Deck::Settings& settings, double seconds, Worst& worst)
{
    const SpeedReading reading = run.Program().Speed(run.At(seconds));
    const DeckTruth truth = run.Truth();
    if (reading.measured && reading.motion == TapeMotion::Playing && truth.atPlaySpeed)
        worst.Take(seconds, TrueDeviation(truth, settings), reading.deviationPercent, reading.uncertaintyPercent);
}

// The supply reel's figure judged wherever it is known.
void JudgeReel(ProgramOnDeck& run, double seconds, Worst& worst)
{
    const ReelEstimate estimate = run.Program().ReelRemaining();
    if (estimate.state == ReelEstimate::State::Known)
        worst.Take(seconds, run.Truth().remaining, estimate.remaining, estimate.remainingUncertainty);
}

// A 7" plastic reel (60 mm hub) of 540 m of 35 um tape at 19.05 cm/s on the
// counter's 37.9 mm roller; a board whose clock is 150 ppm fast, as a
// ceramic resonator's may be.
sim::Deck::Settings SevenInchReel()
{
    sim::Deck::Settings settings;
    settings.transport.nominalSpeed = 190500;
    settings.supply.hubDiameter = 60000;
    settings.supply.length = 540e6;
    settings.supply.pitch = 35;
    settings.takeupHubDiameter = 60000;
    settings.roller.diameter = 37900;
    settings.board.clockPpm = 150;
    return settings;
}

// a. Cueing: play, stop, wind back a little, play on. The reel's sensor
// passes its magnet again on the way back, the roller counts down: no
// slip, and the reel's figure, once known, stays known and true.
TEST(DeckScenarioTest, CueBackAndForthKeepsTheReelKnownWithoutFaults)
{
    const sim::Deck::Settings settings = SevenInchReel();
    ProgramOnDeck run(settings, "play 400, stop, back 5, play 120");
    Worst reel{"remaining tape", "m", 1e6};
    int fellBack = 0;
    double firstKnown = -1;
    for (double t = 1; !run.Run().Done() || t <= 540; t += 1) {
        run.RunUntil(t);
        JudgeReel(run, t, reel);
        const ReelEstimate estimate = run.Program().ReelRemaining();
        if (estimate.state == ReelEstimate::State::Known && firstKnown < 0)
            firstKnown = t;
        if (firstKnown >= 0 && estimate.state != ReelEstimate::State::Known)
            ++fellBack;
    }
    reel.Report();
    const ReelFaults& faults = run.Program().Reel().Faults();
    std::printf("[ judge    ] faults: %lld (reel without roller %lld, off trend %lld, reel silent %lld); known from %.0f s\n",
                static_cast<long long>(faults.Total()), static_cast<long long>(faults.reelWithoutRoller),
                static_cast<long long>(faults.offTrend), static_cast<long long>(faults.reelSilent), firstKnown);
    EXPECT_EQ(faults.Total(), 0);
    EXPECT_GE(firstKnown, 0) << "the reel's figure never became known";
    EXPECT_EQ(fellBack, 0) << "readings no longer known after it was";
    EXPECT_LE(reel.ratio, 1) << reel.Text();
    EXPECT_GT(reel.judged, 0);
}

// The other side of a: a roller that does slip, 10 cm of tape passing it
// while it stands in the middle of a play, is one slip counted, and the
// reel's figure stays within its uncertainty.
TEST(DeckScenarioTest, ARollerSlipIsCountedOnce)
{
    const sim::Deck::Settings settings = SevenInchReel();
    ProgramOnDeck run(settings, "play 300");
    run.Deck().Slip(100000, 150);
    Worst reel{"remaining tape", "m", 1e6};
    for (double t = 1; t <= 300; t += 1) {
        run.RunUntil(t);
        JudgeReel(run, t, reel);
    }
    reel.Report();
    const ReelFaults& faults = run.Program().Reel().Faults();
    EXPECT_EQ(faults.Total(), 1);
    EXPECT_EQ(faults.offTrend, 1);
    EXPECT_LE(reel.ratio, 1) << reel.Text();
}

// b. A pause inside the meter's window: the tape stood for 5 s of it, and
// plays on at exactly 19.05 cm/s. The drift it states while playing must
// hold the truth, 0 %, within its uncertainty, for every window.
class PauseInsideTheWindow : public testing::TestWithParam<double> {};

TEST_P(PauseInsideTheWindow, DriftHoldsTheTruthWhilePlaying)
{
    sim::Deck::Settings settings = SevenInchReel();
    settings.board.clockPpm = 0;  // exactly: the pause is the only thing off
    ProgramOnDeck run(settings, "play 60, pause 5, play 5, pause 5, play 30, pause 5, play 400");
    run.Program().ChooseMeterWindow(GetParam());
    Worst speed{"drift", "%", 1};
    for (double t = 1; t <= 510; t += 1) {
        run.RunUntil(t);
        JudgeSpeed(run, settings, t, speed);
    }
    speed.Report();
    // Not judged in vain: a good part of the 490 s of play is read.
    EXPECT_GT(speed.judged, 100);
    EXPECT_LE(speed.ratio, 1) << speed.Text();
}

INSTANTIATE_TEST_SUITE_P(MeterWindows, PauseInsideTheWindow, testing::Values(10.0, 60.0, 300.0),
                         [](const testing::TestParamInfo<double>& param) {
                             return "Window" + std::to_string(static_cast<int>(param.param)) + "s";
                         });

// c. A board whose clock is off by +-3000 ppm (a cheap resonator, or a
// board left in the sun), its lines arriving at the real pace, on a deck
// 0.5 % slow: the drift stated holds -0.5 % within its uncertainty.
class BoardClockOff : public testing::TestWithParam<double> {};

TEST_P(BoardClockOff, DriftHoldsTheTruth)
{
    Worst speed{"drift", "%", 1};
    // Several boards: each its own jitter and latencies.
    for (const uint64_t seed : {2u, 3u, 4u}) {
        sim::Deck::Settings settings = SevenInchReel();
        settings.board.clockPpm = GetParam();
        settings.board.seed = seed;
        settings.transport.driftPercent = -0.5;
        ProgramOnDeck run(settings, "play 300");
        for (double t = 1; t <= 300; t += 1) {
            run.RunUntil(t);
            JudgeSpeed(run, settings, t, speed);
        }
    }
    speed.Report();
    EXPECT_GT(speed.judged, 600);
    EXPECT_LE(speed.ratio, 1) << speed.Text();
}

INSTANTIATE_TEST_SUITE_P(Ppm, BoardClockOff, testing::Values(3000.0, -3000.0),
                         [](const testing::TestParamInfo<double>& param) {
                             return std::string(param.param > 0 ? "Fast" : "Slow") +
                                    std::to_string(static_cast<int>(std::abs(param.param)));
                         });

// d. Packs whose pitch is not the same through the pack: wound at a
// tension that changed, 3 % from hub to rim either way, unevenly turn by
// turn, and a 10.5" NAB reel (114.3 mm hub). The tape that remains is
// within its stated uncertainty in every known reading.
struct PackCase {
    const char* name;
    double hubDiameter;   // um
    double length;        // um
    double pitch;         // um at the hub's end
    double slopePercent;  // the rim's end's pitch off the hub's end's
    double randomPercent; // each turn's, +-
};

void PrintTo(const PackCase& pack, std::ostream* out)
{
    *out << pack.name;
}

class UnevenPack : public testing::TestWithParam<PackCase> {};

TEST_P(UnevenPack, RemainingTapeHoldsTheTruth)
{
    const PackCase& pack = GetParam();
    sim::Deck::Settings settings = SevenInchReel();
    settings.supply.hubDiameter = pack.hubDiameter;
    settings.takeupHubDiameter = pack.hubDiameter;
    settings.supply.length = pack.length;
    settings.supply.pitch = pack.pitch;
    settings.supply.pitchSlopePercent = pack.slopePercent;
    settings.supply.pitchRandomPercent = pack.randomPercent;
    ProgramOnDeck run(settings, "play 240, forward 40, stop, play 120, back 20, stop, play 60");
    Worst reel{"remaining tape", "m", 1e6};
    for (double t = 1; !run.Run().Done() || t <= 500; t += 1) {
        run.RunUntil(t);
        JudgeReel(run, t, reel);
    }
    reel.Report();
    EXPECT_GT(reel.judged, 100);
    EXPECT_LE(reel.ratio, 1) << reel.Text();
}

INSTANTIATE_TEST_SUITE_P(Packs, UnevenPack,
                         testing::Values(PackCase{"SevenInchRimThicker3Percent", 60000, 540e6, 35, 3, 0},
                                         PackCase{"SevenInchRimThinner3Percent", 60000, 540e6, 35, -3, 0},
                                         PackCase{"SevenInchUnevenTurns", 60000, 540e6, 35, 3, 2},
                                         PackCase{"NabRimThicker3Percent", 114300, 1097e6, 35, 3, 0},
                                         PackCase{"NabRimThinner3Percent", 114300, 1097e6, 35, -3, 0}),
                         [](const testing::TestParamInfo<PackCase>& param) { return std::string(param.param.name); });

// e. A fast wind whose board has room for 200 lines a second while the
// roller gives some 840 events a second: lines merge. Then play: nothing
// breaks, and the figures come back, within their uncertainty.
TEST(DeckScenarioTest, FastWindWithMergedLinesThenPlay)
{
    sim::Deck::Settings settings = SevenInchReel();
    settings.board.linesPerSecond = 200;
    settings.transport.windCap = 5e6;
    ProgramOnDeck run(settings, "play 30, forward 60, stop, play 120");
    Worst speed{"drift", "%", 1};
    Worst reel{"remaining tape", "m", 1e6};
    double fastest = 0;
    for (double t = 1; !run.Run().Done() || t <= 215; t += 1) {
        run.RunUntil(t);
        fastest = std::max(fastest, run.Truth().speed);
        JudgeSpeed(run, settings, t, speed);
        JudgeReel(run, t, reel);
    }
    speed.Report();
    reel.Report();
    std::printf("[ judge    ] fastest wind %.2f m/s, %lld lines\n", fastest / 1e6, static_cast<long long>(run.Lines()));
    EXPECT_GE(fastest, 4.9e6) << "the wind never reached its cap: no lines merged";
    // The figures came back by the play's end.
    const SpeedReading last = run.Program().Speed(run.At(run.Truth().seconds));
    EXPECT_TRUE(last.measured);
    EXPECT_EQ(last.motion, TapeMotion::Playing);
    EXPECT_EQ(run.Program().ReelRemaining().state, ReelEstimate::State::Known);
    EXPECT_LE(speed.ratio, 1) << speed.Text();
    EXPECT_LE(reel.ratio, 1) << reel.Text();
}

// Regression: the board reads each edge's time and each pulse's late by
// its own interrupt's latency, so a pulse just after an edge may read
// before it. The clock once took that for its register's wrap, 71 minutes
// on, and the reel counted a false slip, some four over a 7" reel wound to
// its end. A whole reel wound forward to its end and back, on each kind of
// deck: no fault, and the reel's figure within its uncertainty throughout.
struct WoundDeck {
    const char* name;
    sim::Deck::Settings (*settings)();
};

void PrintTo(const WoundDeck& deck, std::ostream* out)
{
    *out << deck.name;
}

class WholeReelWound : public testing::TestWithParam<WoundDeck> {};

TEST_P(WholeReelWound, CountsNoSlip)
{
    sim::Deck::Settings settings = GetParam().settings();
    // A link with room for a line at every edge of the fastest wind (9 m/s
    // on the 37.9 mm roller: 1,512 events a second), so that a pulse's line
    // often follows its edge's.
    settings.board.linesPerSecond = 2000;
    // Interrupts late by up to 40 us (the serial link's and the timer's
    // ahead of them): more pulses read before the edge ahead of theirs.
    settings.board.jitterMicros = 40;
    // Long enough for either deck to reach each end, where the tape stops.
    ProgramOnDeck run(settings, "forward 200, back 200");
    Worst reel{"remaining tape", "m", 1e6};
    double fastest = 0;
    bool end = false, start = false;
    for (double t = 1; !run.Run().Done(); t += 1) {
        run.RunUntil(t);
        const DeckTruth truth = run.Truth();
        fastest = std::max(fastest, std::abs(truth.speed));
        end = end || truth.remaining <= 0;
        start = start || (end && truth.position <= 0);
        JudgeReel(run, t, reel);
    }
    reel.Report();
    const ReelFaults& faults = run.Program().Reel().Faults();
    std::printf("[ judge    ] %s: fastest wind %.2f m/s, %lld lines, %lld read before the one ahead, faults: %s\n",
                GetParam().name, fastest / 1e6, static_cast<long long>(run.Lines()),
                static_cast<long long>(run.ReadBack()), ReelFaultsText(faults).c_str());
    EXPECT_TRUE(end && start) << "the tape never reached its end and came back";
    EXPECT_GT(run.ReadBack(), 0) << "no line read before the one ahead of it";
    EXPECT_EQ(faults.Total(), 0) << ReelFaultsText(faults);
    EXPECT_GT(reel.judged, 100);
    EXPECT_LE(reel.ratio, 1) << reel.Text();
}

INSTANTIATE_TEST_SUITE_P(Decks, WholeReelWound,
                         testing::Values(WoundDeck{"SevenInchReel", SevenInchReel},
                                         WoundDeck{"Light", sim::LightDeck}, WoundDeck{"Heavy", sim::HeavyDeck}),
                         [](const testing::TestParamInfo<WoundDeck>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The supply reel measured by the roller: packs of each thickness on 7"
// and 10.5" reels, played, wound and wound back as `simulate` plays them;
// the slips and silences that the two sensors show together.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <functional>
#include <optional>
#include <vector>

#include "counter/Counter.h"
#include "tape/SimulatedTape.h"
#include "tape/SupplyReel.h"
#include "tape/TapeTexts.h"
#include "ReelScript.h"

namespace reelwise {
namespace {

constexpr double Pi = std::numbers::pi;
using reelscript::Act;
using reelscript::Back;
using reelscript::BoardLine;
using reelscript::BoardOptions;
using reelscript::Held;
using reelscript::Play;
using reelscript::PlayInto;
using reelscript::Slip;
using reelscript::Stand;
using reelscript::Unheard;
using reelscript::WoundPack;

struct Pack {
    const char* name;
    uint32_t hub;        // um across
    double rim;          // um: the pack's radius when full
    double thickness;    // um
    int64_t Length() const { return static_cast<int64_t>(Pi * (rim * rim - hub * hub / 4.0) / thickness); }
};

// A tape on a reel played through the board: a line at each reel pulse
// (with the count and the time at it), and the counts before and after it
// and half-way between pulses (each with its edge's time), as the board
// sends its counts; without `timed`, no times. What the model says at each pulse is handed to `look` with the
// time and the tape that truly remains.
template <class Look>
void Play(const Pack& pack, int32_t speed, bool back, double seconds, SupplyReel& reel, Look look, bool timed = true)
{
    Counter roller;
    const int64_t start = back ? pack.Length() / 2 : 0;  // wound back from half-way
    SimulatedTape tape(roller, pack.Length(), speed, 0, back, 0);
    tape.SetPack({pack.hub, pack.thickness, pack.Length() - start, 0.3});
    double before = 0;
    for (uint32_t n = 1;; ++n) {
        const double at = tape.PulseSeconds(n);
        if (at > seconds || at > tape.Duration())
            break;
        const auto line = [&](uint32_t turns, double t) {
            reel.Take(turns, tape.CountAt(t), roller.FDiameter,
                      timed ? std::optional<double>(tape.EdgeMicrosecondsAt(t) / 1e6) : std::nullopt);
        };
        line(n - 1, (before + at) / 2);
        line(n - 1, at);  // the count the pulse comes in
        const int64_t count = tape.CountAt(at);
        reel.Take(n, count, roller.FDiameter, timed ? std::optional<double>(at) : std::nullopt);
        // The next count, an event on.
        line(n, at + EventLength(roller.FDiameter) / tape.MicrometresPerSecond() * 1.001);
        const double run = static_cast<double>(tape.MetrageAt(at));
        const double truth = static_cast<double>(pack.Length() - start) - (back ? -run : run);
        look(at, truth, reel.Estimate(count, roller.FDiameter, pack.hub, TypedHubTolerance));
        before = at;
    }
}

const Pack Packs[] = {
    {"7\" 18 um", 60000, 85000, 18}, {"7\" 26 um", 60000, 85000, 26},
    {"7\" 35 um", 60000, 85000, 35}, {"7\" 52 um", 60000, 85000, 52},
    {"10.5\" NAB 18 um", 114300, 128000, 18}, {"10.5\" NAB 26 um", 114300, 128000, 26},
    {"10.5\" NAB 35 um", 114300, 128000, 35}, {"10.5\" NAB 52 um", 114300, 128000, 52},
};

// Played at 19.05 cm/s, wound at 76.20 and wound back at 76.20: once
// known, the tape that remains is within its stated uncertainty (twice the
// standard deviation: 95 % of the figures, and none beyond one and a half
// times it); the thickness is within a micrometre once 200 turns are fitted.
TEST(SupplyReelTest, MeasuresEveryPackPlayedAndWound)
{
    for (const Pack& pack : Packs) {
        for (const auto& [speed, back] : {std::pair{19050, false}, {76200, false}, {76200, true}}) {
            SCOPED_TRACE(std::string(pack.name) + (back ? " back" : "") + " at " + std::to_string(speed));
            SupplyReel reel;
            double worst = 0, widest = 0;
            int thicknessTurns = -1, checked = 0, inside = 0;
            double known = -1, atFive = -1;
            Play(pack, speed, back, 600, reel, [&](double at, double truth, const ReelEstimate& e) {
                if (e.state == ReelEstimate::State::Known && thicknessTurns < 0 &&
                    std::abs(e.thickness - pack.thickness) <= 1 && e.thicknessUncertainty <= 1)
                    thicknessTurns = e.turns;
                if (e.turns >= 200) {
                    ASSERT_EQ(e.state, ReelEstimate::State::Known);
                    EXPECT_NEAR(e.thickness, pack.thickness, 1.0) << e.turns;
                    EXPECT_LE(e.thicknessUncertainty, 1.0) << e.turns;
                }
                if (e.state == ReelEstimate::State::Known) {
                    if (known < 0)
                        known = at;
                    const double off = std::abs(e.remaining - truth);
                    EXPECT_LE(off, 1.5 * e.remainingUncertainty) << at << " s, " << e.turns << " turns";
                    inside += off <= e.remainingUncertainty ? 1 : 0;
                    worst = std::max(worst, off);
                    if (atFive < 0 && at >= 300)
                        atFive = e.remainingUncertainty;
                    widest = std::max(widest, e.remainingUncertainty);
                    ++checked;
                }
            });
            EXPECT_GT(checked, 10);
            EXPECT_GE(inside, 0.95 * checked);
            EXPECT_EQ(reel.Faults().Total(), 0);
            std::printf("%-18s %s %5d: known after %5.1f s, thickness within 1 um after %3d turns; remaining off "
                        "by %.3f m at most, stated +-%.3f m at most and +-%.3f m after 5 minutes, %d of %d within\n",
                        pack.name, back ? "back" : "on  ", speed, known, thicknessTurns, worst / 1e6, widest / 1e6,
                        atFive / 1e6, inside, checked);
        }
    }
}

// docs/tape.md's worked example: a 60 mm hub, 35 um tape from a 55 mm pack;
// where the pack is down to 50 mm (after 47.124 m), 143.616 m remain
// +-4.677 m, and a turn is 314.159 mm.
TEST(SupplyReelTest, ThePagesWorkedExample)
{
    const Pack pack{"7\" 35 um, 55 mm", 60000, 55000, 35};
    SupplyReel reel;
    std::optional<ReelEstimate> there;
    double truthThere = 0;
    Play(pack, 76200, false, 600, reel, [&](double at, double truth, const ReelEstimate& e) {
        if (!there && at * 762000 >= 47123890) {
            there = e;
            truthThere = truth;
        }
    });
    ASSERT_TRUE(there);
    ASSERT_EQ(there->state, ReelEstimate::State::Known);
    // The first pulse past 47.124 m: within a turn of the example's place.
    EXPECT_NEAR(truthThere, 143615664, 320000);
    EXPECT_NEAR(there->remaining, truthThere, 50000);  // the fit, to 5 cm
    EXPECT_NEAR(there->thickness, 35, 0.05);
    EXPECT_NEAR(2 * Pi * there->radius, 314159, 300);
    // Its uncertainty: 3 % of the tape not yet measured (all of it), 1 %
    // for the pitch's floor, the typed hub's 0.2 mm and the roller's 0.1 %,
    // in quadrature 4.677 m; the fit's own share is some centimetres.
    EXPECT_NEAR(there->remainingUncertainty, 4677000, 20000);
    EXPECT_NEAR(there->thicknessUncertainty, 0.35, 0.01);
    EXPECT_EQ(pack.Length(), 190739553);
}

// Pulses that the edges' times do not place within their events (a board
// that left the counts around them out) count as the middle of theirs: the
// figure comes later, and is as right as it says.
TEST(SupplyReelTest, PulsesNotTimedWithinTheirEventsStillMeasure)
{
    SupplyReel reel;
    int checked = 0, inside = 0;
    Play(
        Packs[2], 76200, false, 600, reel,
        [&](double, double truth, const ReelEstimate& e) {
            if (e.state != ReelEstimate::State::Known)
                return;
            ++checked;
            inside += std::abs(e.remaining - truth) <= e.remainingUncertainty ? 1 : 0;
            EXPECT_LE(std::abs(e.remaining - truth), 1.5 * e.remainingUncertainty);
        },
        false);
    EXPECT_GT(checked, 500);
    EXPECT_GE(inside, 0.95 * checked);
}

// Too few turns give no figure; no reel sensor gives none at all.
TEST(SupplyReelTest, SaysWhenItDoesNotKnowYet)
{
    SupplyReel reel;
    EXPECT_EQ(reel.Estimate(0, 37900, 60000, 0).state, ReelEstimate::State::None);
    int learning = 0;
    Play(Packs[2], 19050, false, 600, reel, [&](double, double, const ReelEstimate& e) {
        if (e.turns < SupplyReel::TurnsNeeded) {
            EXPECT_EQ(e.state, ReelEstimate::State::Learning);
            EXPECT_EQ(e.turnsNeeded, SupplyReel::TurnsNeeded);
            ++learning;
        }
    });
    EXPECT_EQ(learning, SupplyReel::TurnsNeeded);  // the first pulse begins the count
    reel.Clear();
    EXPECT_FALSE(reel.Present());
}

// A slip of the roller: it stands while 10 cm of tape pass, and the next
// reel turn is 10 cm short of the pack's trend; a reel that turns with the
// roller standing; a reel sensor that goes silent while the roller runs on.
TEST(SupplyReelTest, SeesSlipsAndASilentReel)
{
    const Pack& pack = Packs[2];
    {
        Counter roller;
        SimulatedTape tape(roller, pack.Length(), 19050, 0, false, 0);
        tape.SetPack({pack.hub, pack.thickness, pack.Length(), 0.3});
        const int64_t slipAt = 30000000;  // 30 m in
        tape.SetSlip({slipAt, 100000});
        SupplyReel reel;
        std::optional<double> seen;
        for (uint32_t n = 1; n < 200; ++n) {
            const double at = tape.PulseSeconds(n);
            reel.Take(n, tape.CountAt(at), roller.FDiameter);
            if (!seen && reel.Faults().offTrend > 0)
                seen = at;
        }
        ASSERT_TRUE(seen);
        const double slipped = static_cast<double>(slipAt) / 190500;
        // Seen at the first reel turn after it: a turn of this reel is 0.53 m
        // at most, under 2.8 s at 19.05 cm/s.
        EXPECT_GT(*seen, slipped);
        EXPECT_LT(*seen - slipped, 2.8 + 0.6);
        EXPECT_EQ(reel.Faults().Total(), 1);
        EXPECT_EQ(reel.Estimate(tape.CountAt(tape.PulseSeconds(199)), 37900, pack.hub, 0).state,
                  ReelEstimate::State::Known);  // taken up anew after it
    }
    {
        SupplyReel reel;
        reel.Take(0, 900, 37900);
        reel.Take(1, 1000, 37900);  // the first pulse
        reel.Take(2, 1000, 37900);  // the reel turned, the roller stood
        EXPECT_EQ(reel.Faults().reelWithoutRoller, 1);
        // 1.79 m on (300 events) with no pulse: longer than two turns of any
        // reel (1.67 m at a 10.5" reel's rim).
        reel.Take(2, 1000 + 300, 37900);
        EXPECT_EQ(reel.Faults().reelSilent, 1);
        reel.Take(2, 1000 + 600, 37900);
        EXPECT_EQ(reel.Faults().reelSilent, 1);  // one silence, counted once
        EXPECT_EQ(reel.Faults().Total(), 2);
    }
}


// Cueing: a single Hall switch pulses whichever way the reel turns, so
// after each reversal the magnet passes the sensor where it last did. The
// user plays, stops, winds back a little or a lot, plays on; some cues
// turn back within a reel turn. No slip is counted, the figure stays
// known through every cue, and it lies within its uncertainty.
TEST(SupplyReelTest, CueingIsNoSlipAndKeepsTheFigure)
{
    const WoundPack pack{60000, 85000, 35};  // a 7" reel of 35 um tape
    struct Case {
        const char* name;
        std::initializer_list<Act> script;
    };
    const Case cases[] = {
        {"play 400, back 5, play 120", {Play(400), Stand(2), Back(5), Stand(1), Play(120)}},
        {"cues of each length",
         {Play(300), Stand(1), Back(0.05), Play(10), Back(1, 190500), Stand(0.5), Play(20), Back(12), Stand(3),
          Play(40), Back(0.4, 190500), Play(0.2), Back(0.3, 190500), Play(60), Back(2), Play(5, 3e6), Play(60)}},
        {"back and forth within a turn",
         {Play(250), Back(0.2, 190500), Play(0.3), Back(0.25, 190500), Play(0.1), Back(0.6, 190500), Play(90)}},
    };
    // A switch that turns on exactly at the magnet's middle, and one that
    // turns on 1 % of a turn before it either way (the pulses moving on
    // and back 2 % of a turn apart: 1.8 events at this pack's rim).
    for (const double switching : {0.0, 0.01})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", switching " + std::to_string(switching));
        SupplyReel reel;
        bool lost = false;
        BoardOptions board;
        board.switching = switching;
        const Held held = PlayInto(reel, pack, c.script, board, TypedHubTolerance,
                                   [&](const BoardLine& line, const ReelEstimate& e) {
                                       // Once known, known from then on.
                                       if (line.seconds > 200 && e.state != ReelEstimate::State::Known)
                                           lost = true;
                                   });
        EXPECT_EQ(reel.Faults().Total(), 0) << ReelFaultsText(reel.Faults());
        EXPECT_FALSE(lost);
        EXPECT_EQ(held.outside, 0) << "worst " << held.worstRatio << " of " << held.known;
        EXPECT_EQ(held.last.state, ReelEstimate::State::Known);
        std::printf("%-30s %.2f slips: %s; at the end %.3f m +-%.3f m for %.3f m\n", c.name, switching,
                    ReelFaultsText(reel.Faults()).c_str(), held.last.remaining / 1e6,
                    held.last.remainingUncertainty / 1e6, held.lastTruth / 1e6);
    }
}

// A roller whose A and B wires are swapped counts down while the tape
// plays: the pack's turns then grow as the count goes on, which no supply
// reel does. The estimate says so, once the pitch is known, rather than
// staying at "not yet known".
TEST(SupplyReelTest, ARollerWiredBackwardsIsSaid)
{
    const WoundPack pack{60000, 85000, 35};
    SupplyReel reel;
    BoardOptions backwards;
    backwards.backwards = true;
    const Held held = PlayInto(reel, pack, {Play(200)}, backwards);
    EXPECT_EQ(held.known, 0);
    ASSERT_EQ(held.last.state, ReelEstimate::State::Backwards);
    EXPECT_NEAR(held.last.thickness, -35, 1);
    EXPECT_EQ(ReelLine(held.last, 19050), "the roller counts backwards against the supply reel: swap its A and B wires");
    EXPECT_EQ(reel.Faults().Total(), 0);
}

// Real packs are not one pitch from the rim to the hub: wound fast is
// looser, the tension changes along a reel, the tape's thickness varies.
// Packs 3 % wider at the rim than at the hub (and 3 % narrower), and packs
// whose pitch varies by 1 % along the tape, played, wound on near to the
// hub and played again: every figure lies within its stated uncertainty.
TEST(SupplyReelTest, UnevenPacksStayWithinTheirUncertainty)
{
    struct Case {
        const char* name;
        WoundPack pack;
        uint32_t hubTolerance;
        std::initializer_list<Act> script;
    };
    const WoundPack nab{114300, 128000, 35}, seven{60000, 85000, 35}, five{45000, 60000, 52};
    const auto with = [](WoundPack pack, double rimWider, double along) {
        pack.rimWider = rimWider;
        pack.along = along;
        return pack;
    };
    const Case cases[] = {
        {"10.5\" NAB, 3 % wider at the rim", with(nab, 0.03, 0), 500, {Play(400), Play(280, 3e6), Play(300)}},
        {"10.5\" NAB, 3 % narrower at the rim", with(nab, -0.03, 0), 500, {Play(400), Play(280, 3e6), Play(300)}},
        {"7\" measured hub, 3 % wider at the rim", with(seven, 0.03, 0), TypedHubTolerance,
         {Play(400), Play(140, 3e6), Play(300)}},
        {"7\" measured hub, 3 % narrower at the rim", with(seven, -0.03, 0), TypedHubTolerance,
         {Play(400), Play(140, 3e6), Play(300)}},
        {"7\" measured hub, 1 % along the tape", with(seven, 0, 0.01), TypedHubTolerance,
         {Play(400), Play(60, 3e6), Play(200), Play(60, 3e6), Play(300)}},
        {"5\" plastic, 1 % along and 3 % across", with(five, 0.03, 0.01), 3000, {Play(300), Play(30, 3e6), Play(300)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SupplyReel reel;
        double widest = 0, worst = 0;
        const Held held = PlayInto(reel, c.pack, c.script, {}, c.hubTolerance,
                                   [&](const BoardLine& line, const ReelEstimate& e) {
                                       if (e.state != ReelEstimate::State::Known)
                                           return;
                                       widest = std::max(widest, e.remainingUncertainty);
                                       worst = std::max(worst, std::abs(e.remaining - line.truth));
                                   });
        EXPECT_GT(held.known, 1000);
        EXPECT_EQ(held.outside, 0) << "worst " << held.worstRatio << " of " << held.known;
        EXPECT_EQ(reel.Faults().Total(), 0) << ReelFaultsText(reel.Faults());
        std::printf("%-40s off by %.3f m at most, stated +-%.3f m at most, %.2f of it at worst; at the end "
                    "%.3f m +-%.3f m for %.3f m\n",
                    c.name, worst / 1e6, widest / 1e6, held.worstRatio, held.last.remaining / 1e6,
                    held.last.remainingUncertainty / 1e6, held.lastTruth / 1e6);
    }
}

// A slip of the roller, however small, is seen and absorbed: one or two
// events lost, 10 cm, 40 cm on a 5" reel, a reel that turns while the
// roller stands; a board that leaves the reel's field out of 300 lines is
// no slip and loses no turn. Every figure lies within its uncertainty, and
// the figure is known again within MaxTurnsToComeBack reel turns; so too
// for a board that sends no times, as far as its pulses' places tell.
TEST(SupplyReelTest, SlipsAreSeenAndAbsorbed)
{
    constexpr int MaxTurnsToComeBack = 2;
    const double event = EventLength(37900);
    const WoundPack seven{60000, 85000, 35}, five{45000, 60000, 35};
    struct Case {
        const char* name;
        WoundPack pack;
        std::initializer_list<Act> script;
        int64_t faults;
    };
    const Case cases[] = {
        {"one event lost", seven, {Play(200), Slip(event), Play(120)}, 1},
        {"two events lost", seven, {Play(200), Slip(2 * event), Play(120)}, 1},
        {"10 cm", seven, {Play(200), Slip(100000), Play(120)}, 1},
        {"40 cm on a 5\" reel", five, {Play(200), Slip(400000), Play(120)}, 1},
        {"a turn with the roller standing", seven, {Play(200), Slip(700000), Play(120)}, 1},
        {"one event lost winding back", seven, {Play(300), Back(3), Slip(event, -3e6), Back(3), Play(60)}, 1},
        {"300 lines without the reel's field", seven, {Play(200), Unheard(300 * event / 190500), Play(120)}, 0},
        {"300 lines without it, winding back", seven,
         {Play(200), Unheard(300 * event / 3e6, -3e6), Back(2), Play(120)}, 0},
    };
    for (const bool timed : {true, false})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (timed ? "" : ", no board times"));
        SupplyReel reel;
        int without = 0, most = 0;
        std::optional<uint32_t> lastTurns;
        BoardOptions board;
        board.timed = timed;
        const Held held = PlayInto(reel, c.pack, c.script, board, TypedHubTolerance,
                                   [&](const BoardLine& line, const ReelEstimate& e) {
                                       // Reel turns in a row without a figure, once
                                       // the figure was known (before the fault).
                                       if (line.seconds < 190)
                                           return;
                                       if (e.state == ReelEstimate::State::Known) {
                                           without = 0;
                                       } else if (line.turns && line.turns != lastTurns) {
                                           most = std::max(most, ++without);
                                       }
                                       if (line.turns)
                                           lastTurns = line.turns;
                                   });
        if (timed) {
            EXPECT_EQ(reel.Faults().Total(), c.faults) << ReelFaultsText(reel.Faults());
            EXPECT_EQ(held.outside, 0) << "worst " << held.worstRatio << " of " << held.known;
        } else {
            // A pulse not placed within its event may lie anywhere in it: a
            // slip of an event or two can pass unseen, and the figures hold
            // as those of untimed pulses do (95 % within, none beyond one
            // and a half times it).
            EXPECT_LE(reel.Faults().Total(), c.faults) << ReelFaultsText(reel.Faults());
            EXPECT_LE(held.outside, 0.05 * held.known);
            EXPECT_LE(held.worstRatio, 1.5);
        }
        EXPECT_LE(most, MaxTurnsToComeBack);
        EXPECT_EQ(held.last.state, ReelEstimate::State::Known);
        std::printf("%-36s %s %s; %d turns at most without a figure; at the end %.3f m +-%.3f m for %.3f m, "
                    "pitch %.2f +-%.2f um\n",
                    c.name, timed ? "timed" : "untimed", ReelFaultsText(reel.Faults()).c_str(), most, held.last.remaining / 1e6,
                    held.last.remainingUncertainty / 1e6, held.lastTruth / 1e6, held.last.thickness,
                    held.last.thicknessUncertainty);
    }
}

}  // namespace
}  // namespace reelwise

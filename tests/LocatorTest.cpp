// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The locator's own behaviour, driving a simulated deck through a link
// that delivers each key 1 to 16 ms late, as a board behind USB does: it
// lands, it learns its braking, it never reverses a moving tape, and it
// stops at once on the user's word or a fault.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "deck/Locator.h"
#include "sim/Deck.h"
#include "sim/SimRandom.h"

namespace reelwise {
namespace {

using Phase = Locator::Phase;
using After = Locator::After;

// The simulated roller's event (um): 37.9 mm round, 20 events a turn.
const double EventMicrometres = std::numbers::pi * 37900 / 20;
constexpr double TickSeconds = 0.01;

int64_t MetresToEvents(double metres) { return std::llround(metres * 1e6 / EventMicrometres); }

sim::TransportCommand ToSim(DeckKey key)
{
    switch (key) {
    case DeckKey::Stop:
        return sim::TransportCommand::Stop;
    case DeckKey::Play:
        return sim::TransportCommand::Play;
    case DeckKey::Pause:
        return sim::TransportCommand::Pause;
    case DeckKey::WindForward:
        return sim::TransportCommand::WindForward;
    case DeckKey::WindBack:
        return sim::TransportCommand::WindBack;
    }
    return sim::TransportCommand::Stop;
}

// A key as the deck took it: when, and how fast the tape ran then (um/s).
struct Pressed {
    DeckKey key;
    double seconds;
    double pulse;
    double speedThen;
    std::optional<double> speedWhenApplied;
};

// The locator on a simulated deck: counts at their arrival, a tick every
// 10 ms and at each count, the supply reel's figure from the deck's truth,
// and every key the locator asks for applied late by 1 to 16 ms; a timed
// key is the board's: the key, then Stop after its time.
struct Rig {
    explicit Rig(double startMetres, Locator::Settings settings = {}, uint64_t seed = 7,
                 const std::function<void(sim::Deck::Settings&)>& adjust = {})
        : deck(DeckSettings(startMetres, seed, adjust)), locator(settings), random(seed)
    {
        Run(0.5);
    }

    static sim::Deck::Settings DeckSettings(double startMetres, uint64_t seed,
                                            const std::function<void(sim::Deck::Settings&)>& adjust)
    {
        sim::Deck::Settings settings;
        settings.startPosition = startMetres * 1e6;
        settings.board.seed = seed;
        if (adjust)
            adjust(settings);
        return settings;
    }

    void Send(const std::vector<Locator::Command>& commands)
    {
        for (const auto& command : commands) {
            // The link keeps the keys' order, whatever each one's lag.
            const double at = std::max(deck.Now() + random.Between(0.001, 0.016), lastKeyAt + 1e-6);
            lastKeyAt = at;
            deck.Command(ToSim(command.key), at);
            keys.push_back({command.key, at, command.seconds, deck.Truth().speed, std::nullopt});
            // LOCATOR_TRACE=1 in the environment prints each key as sent
            // and each landing: a failing locate read key by key.
            if (std::getenv("LOCATOR_TRACE"))
                std::printf("  key %d at %.3f (%.3f s) speed %.0f count %lld toGo %lld phase %d\n", static_cast<int>(command.key), at,
                            command.seconds, deck.Truth().speed, static_cast<long long>(deck.Truth().rollerCount),
                            static_cast<long long>(locator.CurrentStatus().toGo), static_cast<int>(locator.CurrentStatus().phase));
            if (command.seconds > 0) {
                deck.Command(sim::TransportCommand::Stop, at + command.seconds);
                keys.push_back({DeckKey::Stop, at + command.seconds, 0, 0, std::nullopt});
            }
        }
    }

    // Runs to `until` (s), in 1 ms steps.
    void Run(double until)
    {
        while (deck.Now() < until - 1e-9) {
            const double next = std::min(until, deck.Now() + 0.001);
            deck.RunUntil(next, sink);
            for (size_t i = firstUnapplied; i < keys.size(); ++i) {
                if (!keys[i].speedWhenApplied && keys[i].seconds <= deck.Now())
                    keys[i].speedWhenApplied = deck.Truth().speed;
                if (keys[i].speedWhenApplied && i == firstUnapplied)
                    ++firstUnapplied;
            }
            if (deck.Now() >= nextTick - 1e-9) {
                // The supply reel's figure as often as the ticks: the
                // deck's truth is costly to work out every step.
                if (feedSupply)
                    locator.TakeSupplyLeft(std::llround(deck.Truth().remaining / EventMicrometres));
                Send(locator.Tick(deck.Now()));
                nextTick = deck.Now() + TickSeconds;
            }
        }
    }

    // Runs until `done` holds or `seconds` more have passed; whether it held.
    template <class Done>
    bool RunUntil(Done done, double seconds)
    {
        const double deadline = deck.Now() + seconds;
        while (deck.Now() < deadline) {
            Run(deck.Now() + 0.001);
            if (done())
                return true;
        }
        return false;
    }

    bool RunUntilIdle(double seconds = 900)
    {
        return RunUntil([this] { return !locator.Driving(); }, seconds);
    }

    int64_t Count() const { return deck.Truth().rollerCount; }
    double Now() const { return deck.Now(); }

    // A key against a tape moving the other way: play or a wind pressed,
    // or taken, while the tape runs against it (faster than 1 mm/s).
    std::vector<std::string> Reversals() const
    {
        std::vector<std::string> faults;
        constexpr double Moving = 1000;  // um/s
        for (const auto& key : keys) {
            const int direction = key.key == DeckKey::WindBack ? -1
                                  : key.key == DeckKey::WindForward || key.key == DeckKey::Play ? 1
                                                                                                 : 0;
            for (const double speed : {key.speedThen, key.speedWhenApplied.value_or(0)}) {
                if (direction != 0 && speed * direction < -Moving)
                    faults.push_back("a key against the tape at " + std::to_string(key.seconds) + " s, the tape at " +
                                     std::to_string(speed) + " um/s");
            }
        }
        return faults;
    }

    int Count(DeckKey which) const
    {
        int n = 0;
        for (const auto& key : keys)
            n += key.key == which ? 1 : 0;
        return n;
    }

    sim::Deck deck;
    Locator locator;
    // Each line to the locator as it arrives, and a tick at once.
    const sim::LineSink sink = [this](const sim::SimulatedLine& line) {
        locator.TakeCount(line.arrivalSeconds, line.count);
        Send(locator.Tick(line.arrivalSeconds));
    };
    sim::SimRandom random;
    std::vector<Pressed> keys;
    size_t firstUnapplied = 0;  // keys before it have been applied
    double lastKeyAt = 0;
    bool feedSupply = true;
    double nextTick = 0;
};

struct LandingCase {
    double startMetres;
    double metres;
};

void ExpectLandings(const std::vector<LandingCase>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.metres) + " m from " + std::to_string(c.startMetres) + " m");
        Rig rig(c.startMetres);
        const int64_t target = rig.Count() + MetresToEvents(c.metres);
        ASSERT_TRUE(rig.locator.GoTo(target, After::Stand, rig.Now())) << rig.locator.CurrentStatus().message;
        ASSERT_TRUE(rig.RunUntilIdle());
        const auto status = rig.locator.CurrentStatus();
        EXPECT_EQ(status.phase, Phase::Landed) << status.message;
        ASSERT_TRUE(status.landedOff);
        EXPECT_LE(std::abs(*status.landedOff), 1);
        // The deck's own roller agrees once it stands.
        rig.Run(rig.Now() + 1);
        EXPECT_LE(std::abs(rig.Count() - target), 1);
        EXPECT_EQ(rig.Reversals(), std::vector<std::string>{});
        if (std::getenv("LOCATOR_TRACE")) {
            std::printf("%g m: %.1f s, tries %d, off %lld\n", c.metres, rig.Now(), status.tries, static_cast<long long>(*status.landedOff));
        }
    }
}

TEST(LocatorTest, LandsWithinToleranceBothWays)
{
    ExpectLandings({{20, 10}, {20, 100}, {300, -10}, {300, -100}});
}

// The longest winds, each a test of its own: under the sanitizers each
// takes a good part of a test's time limit.
TEST(LocatorTest, LandsWithinToleranceFromFarForward)
{
    ExpectLandings({{20, 500}});
}

TEST(LocatorTest, LandsWithinToleranceFromFarBack)
{
    ExpectLandings({{520, -500}});
}

// Decks unlike the one it guesses: brakes slow or hard, a wind of 10 m/s,
// a slow link, a play fast and a roller off its axis, half the play
// speed, a pinch roller slow to let go. Each is landed on both ways by
// either approach (a test each: under the sanitizers each takes a good
// part of a test's time limit), from its first stop on.
void ExpectLandingsOnDecksOfManyKinds(DeckProfile::Approach approach)
{
    struct Case {
        const char* name;
        std::function<void(sim::Deck::Settings&)> adjust;
    };
    const Case cases[] = {
        {"slow brakes", [](sim::Deck::Settings& d) { d.transport.windBraking = 1.2e6; }},
        {"hard brakes", [](sim::Deck::Settings& d) { d.transport.windBraking = 6e6; }},
        {"a 10 m/s wind", [](sim::Deck::Settings& d) { d.transport.windCap = 10e6; d.transport.windOmega = 200; }},
        {"a slow link", [](sim::Deck::Settings& d) { d.board.linesPerSecond = 150; d.board.latencyHigh = 0.03; }},
        {"fast, eccentric", [](sim::Deck::Settings& d) { d.transport.driftPercent = 3; d.roller.eccentricity = 40; }},
        {"9.5 cm/s", [](sim::Deck::Settings& d) { d.transport.nominalSpeed = 95250; }},
        {"a slow pinch roller", [](sim::Deck::Settings& d) { d.transport.pauseFallSeconds = 0.4; d.transport.playRiseSeconds = 1; }},
    };
    for (const auto& c : cases) {
        for (const double metres : {30.0, -30.0}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(metres) + " m");
            Locator::Settings settings;
            settings.profile.approach = approach;
            Rig rig(200, settings, 3, c.adjust);
            const int64_t target = rig.Count() + MetresToEvents(metres);
            ASSERT_TRUE(rig.locator.GoTo(target, After::Stand, rig.Now()));
            ASSERT_TRUE(rig.RunUntilIdle());
            EXPECT_EQ(rig.locator.CurrentStatus().phase, Phase::Landed) << rig.locator.CurrentStatus().message;
            rig.Run(rig.Now() + 1);
            EXPECT_LE(std::abs(rig.Count() - target), 1);
            EXPECT_EQ(rig.Reversals(), std::vector<std::string>{});
        }
    }
}

TEST(LocatorTest, LandsOnDecksOfManyKindsByPlay)
{
    ExpectLandingsOnDecksOfManyKinds(DeckProfile::Approach::Play);
}

TEST(LocatorTest, LandsOnDecksOfManyKindsByPulses)
{
    ExpectLandingsOnDecksOfManyKinds(DeckProfile::Approach::Pulses);
}

// The coast after the first wind's stop, as the deck's roller shows it
// once the tape stands: + past the target.
std::optional<int64_t> FirstWindLanding(Rig& rig, int64_t target)
{
    const size_t before = rig.keys.size();
    if (!rig.locator.GoTo(target, After::Stand, rig.Now()))
        return std::nullopt;
    const bool stopped = rig.RunUntil(
        [&] {
            for (size_t i = before; i < rig.keys.size(); ++i)
                if (rig.keys[i].key == DeckKey::Stop)
                    return true;
            return false;
        },
        900);
    if (!stopped)
        return std::nullopt;
    rig.RunUntil([&] { return rig.deck.Truth().standing; }, 60);
    const int64_t off = rig.Count() - target;
    rig.RunUntilIdle();
    return off;
}

TEST(LocatorTest, SecondLocateLandsItsWindCloser)
{
    // A deck that approaches by pulses aims its winds at the target both
    // ways (one that plays in aims a wind back past it).
    struct Case {
        DeckProfile::Approach approach;
        double metres;
    };
    const Case cases[] = {{DeckProfile::Approach::Play, 100},
                          {DeckProfile::Approach::Pulses, 100},
                          {DeckProfile::Approach::Pulses, -100}};
    for (const Case c : cases) {
        SCOPED_TRACE(c.metres);
        Locator::Settings settings;
        settings.profile.approach = c.approach;
        Rig rig(c.metres > 0 ? 20 : 500, settings);
        const auto first = FirstWindLanding(rig, rig.Count() + MetresToEvents(c.metres));
        ASSERT_TRUE(first);
        const auto second = FirstWindLanding(rig, rig.Count() + MetresToEvents(c.metres));
        ASSERT_TRUE(second);
        EXPECT_LT(std::abs(*second), std::abs(*first) / 2) << "first " << *first << ", second " << *second;
        EXPECT_GT(rig.locator.LearnedBraking().stopsLearned, 0);
        EXPECT_EQ(rig.Reversals(), std::vector<std::string>{});
    }
}

// Winds of many lengths both ways: after two stops the braking holds for
// all of them, and a locator started from the figures kept (as the
// settings file keeps them) lands its first wind as well.
TEST(LocatorTest, LearnedBrakingHoldsForEveryWind)
{
    Locator::Settings settings;
    settings.profile.approach = DeckProfile::Approach::Pulses;
    Rig rig(20, settings);
    int n = 0;
    for (const double metres : {100.0, 30.0, 150.0, -60.0, 100.0, -200.0, 50.0, 100.0}) {
        SCOPED_TRACE(metres);
        const auto off = FirstWindLanding(rig, rig.Count() + MetresToEvents(metres));
        ASSERT_TRUE(off);
        if (++n > 2) {
            EXPECT_LE(std::abs(*off), 40);
        }
    }
    const Locator::Braking learned = rig.locator.LearnedBraking();
    EXPECT_GE(learned.stopsLearned, n);
    // The simulated deck brakes at 2.5 m/s^2: 420 events/s^2.
    EXPECT_NEAR(learned.forwardDecel, 420, 42);
    EXPECT_NEAR(learned.backDecel, 420, 42);

    settings.braking = learned;
    Rig kept(300, settings, 11);
    const auto off = FirstWindLanding(kept, kept.Count() + MetresToEvents(120));
    ASSERT_TRUE(off);
    EXPECT_LE(std::abs(*off), 40);
}

TEST(LocatorTest, NewTargetWhileMoving)
{
    // Ahead of a forward wind: it winds on, no stop between.
    {
        Rig rig(20);
        const int64_t start = rig.Count();
        ASSERT_TRUE(rig.locator.GoTo(start + MetresToEvents(200), After::Stand, rig.Now()));
        ASSERT_TRUE(rig.RunUntil([&] { return rig.Count() > start + MetresToEvents(50); }, 60));
        ASSERT_TRUE(rig.locator.GoTo(start + MetresToEvents(300), After::Stand, rig.Now()));
        ASSERT_TRUE(rig.RunUntil([&] { return rig.Count(DeckKey::Stop) > 0; }, 600));
        EXPECT_GT(rig.Count(), start + MetresToEvents(250)) << "stopped for the first target";
        ASSERT_TRUE(rig.RunUntilIdle());
        EXPECT_EQ(rig.locator.CurrentStatus().phase, Phase::Landed);
        EXPECT_LE(std::abs(rig.Count() - (start + MetresToEvents(300))), 1);
        EXPECT_EQ(rig.Reversals(), std::vector<std::string>{});
    }
    // Far ahead of a play: from play into a forward wind, no stop between.
    {
        Rig rig(20);
        const int64_t start = rig.Count();
        ASSERT_TRUE(rig.locator.GoTo(start + 300, After::Stand, rig.Now()));
        ASSERT_TRUE(rig.RunUntil([&] { return rig.Count() > start + 50; }, 60));
        ASSERT_EQ(rig.keys.back().key, DeckKey::Play);
        const size_t played = rig.keys.size();
        ASSERT_TRUE(rig.locator.GoTo(start + MetresToEvents(100), After::Stand, rig.Now()));
        ASSERT_TRUE(rig.RunUntil([&] { return rig.keys.size() > played; }, 10));
        EXPECT_EQ(rig.keys[played].key, DeckKey::WindForward);
        ASSERT_TRUE(rig.RunUntilIdle());
        EXPECT_EQ(rig.locator.CurrentStatus().phase, Phase::Landed);
        EXPECT_LE(std::abs(rig.Count() - (start + MetresToEvents(100))), 1);
        EXPECT_EQ(rig.Reversals(), std::vector<std::string>{});
    }
    // Behind a forward wind: stop, stand, wind back.
    {
        Rig rig(20);
        const int64_t start = rig.Count();
        ASSERT_TRUE(rig.locator.GoTo(start + MetresToEvents(200), After::Stand, rig.Now()));
        ASSERT_TRUE(rig.RunUntil([&] { return rig.Count() > start + MetresToEvents(50); }, 60));
        ASSERT_TRUE(rig.locator.GoTo(start + MetresToEvents(20), After::Stand, rig.Now()));
        ASSERT_TRUE(rig.RunUntilIdle());
        EXPECT_EQ(rig.locator.CurrentStatus().phase, Phase::Landed);
        EXPECT_LE(std::abs(rig.Count() - (start + MetresToEvents(20))), 1);
        EXPECT_GE(rig.Count(DeckKey::WindBack), 1);
        EXPECT_EQ(rig.Reversals(), std::vector<std::string>{});
    }
}

TEST(LocatorTest, UserStopInEachPhase)
{
    for (const Phase phase : {Phase::Winding, Phase::Braking, Phase::Settling, Phase::Approaching}) {
        SCOPED_TRACE(static_cast<int>(phase));
        Rig rig(20);
        ASSERT_TRUE(rig.locator.GoTo(rig.Count() + MetresToEvents(30), After::Stand, rig.Now()));
        ASSERT_TRUE(rig.RunUntil([&] { return rig.locator.CurrentStatus().phase == phase; }, 300));
        rig.locator.Stop(rig.Now());
        const auto keys = rig.locator.Tick(rig.Now());
        EXPECT_EQ(keys, (std::vector<Locator::Command>{{DeckKey::Stop, 0}}));
        EXPECT_EQ(rig.locator.CurrentStatus().phase, Phase::Stopped);
        EXPECT_EQ(rig.locator.CurrentStatus().message, "stopped");
        EXPECT_FALSE(rig.locator.Driving());
        rig.Send(keys);
        const size_t pressed = rig.keys.size();
        rig.Run(rig.Now() + 5);
        EXPECT_TRUE(rig.deck.Truth().standing);
        EXPECT_EQ(rig.keys.size(), pressed) << "a key after the user's stop";
    }
}

// A roller wired backwards counts a forward wind down: the tape runs away
// from the target, and the locator stops it within a couple of metres
// rather than winding to the tape's end.
TEST(LocatorTest, StopsATapeThatRunsAwayFromItsTarget)
{
    Rig rig(100, {}, 7, [](sim::Deck::Settings& settings) { settings.board.wiredBackwards = true; });
    const double start = rig.deck.Truth().position;
    ASSERT_TRUE(rig.locator.GoTo(rig.Count() + MetresToEvents(200), After::Stand, rig.Now()));
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.locator.Driving(); }, 60));
    const auto status = rig.locator.CurrentStatus();
    EXPECT_EQ(status.phase, Phase::Stopped);
    EXPECT_NE(status.message.find("the roller counts backwards"), std::string::npos) << status.message;
    EXPECT_LT(std::abs(rig.deck.Truth().position - start), 5e6) << "the tape ran on";
}

TEST(LocatorTest, StopsOnAFault)
{
    struct Case {
        const char* name;
        double slipMetres;   // a roller slip this long while winding
        bool tellSlip;       // the count's reader saw it
        const char* message;
    };
    const Case cases[] = {
        {"a slip", 0.05, true, "the roller slipped"},
        {"a jam", 1000, false, "the roller is silent while winding: a jam or a broken tape?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(20);
        ASSERT_TRUE(rig.locator.GoTo(rig.Count() + MetresToEvents(200), After::Stand, rig.Now()));
        ASSERT_TRUE(rig.RunUntil([&] { return rig.deck.Truth().speed > 2e6; }, 60));
        const double at = rig.Now();
        rig.deck.Slip(c.slipMetres * 1e6, at);
        if (c.tellSlip)
            rig.locator.TakeSlip(at);
        ASSERT_TRUE(rig.RunUntil([&] { return rig.Count(DeckKey::Stop) > 0; }, 10));
        // The stop comes in the tick after, or once the roller has been
        // silent for silentWindSeconds (1 s) and the link's lag.
        EXPECT_LT(rig.keys.back().seconds - at, c.tellSlip ? 0.05 : 1.2);
        const auto status = rig.locator.CurrentStatus();
        EXPECT_EQ(status.phase, Phase::Stopped);
        EXPECT_EQ(status.message.substr(0, std::string(c.message).size()), c.message);
        EXPECT_FALSE(rig.locator.Driving());
    }
}

TEST(LocatorTest, StopsBeforeTheTapeEnd)
{
    // The supply reel's figure comes only once the wind runs: the order
    // was taken, the end is found on the way.
    Rig rig(400);
    rig.feedSupply = false;
    rig.locator.TakeSupplyLeft(std::nullopt);
    ASSERT_TRUE(rig.locator.GoTo(rig.Count() + MetresToEvents(200), After::Stand, rig.Now()));
    ASSERT_TRUE(rig.RunUntil([&] { return rig.deck.Truth().speed > 1e6; }, 60));
    rig.feedSupply = true;
    ASSERT_TRUE(rig.RunUntilIdle());
    const auto status = rig.locator.CurrentStatus();
    EXPECT_EQ(status.phase, Phase::Stopped);
    EXPECT_NE(status.message.find("before the tape's end"), std::string::npos) << status.message;
    rig.Run(rig.Now() + 5);
    EXPECT_TRUE(rig.deck.Truth().standing);
    EXPECT_GT(rig.deck.Truth().remaining, 0.1e6) << "ran to the end";
}

// A place near the tape's start, whose wind back past it and play into
// it would take the leader off the take-up reel: the wind back stands
// short of the start, and pulses reach the place; the tape is never
// nearer its start than the place. A place before the start is refused.
TEST(LocatorTest, KeepsTheTapeOnItsTakeUpReelNearItsStart)
{
    const struct {
        double startMetres;
        double placeMetres;  // from the tape's start
    } cases[] = {{20, 0.3}, {100, 0.3}, {100, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.placeMetres) + " m from " + std::to_string(c.startMetres) + " m");
        Rig rig(c.startMetres);
        const int64_t head = rig.Count() - MetresToEvents(c.startMetres);
        rig.locator.TakeTapeHead(head);
        EXPECT_FALSE(rig.locator.GoTo(head - 1, After::Stand, rig.Now()));
        EXPECT_NE(rig.locator.CurrentStatus().message.find("1 event before the tape's start"), std::string::npos)
            << rig.locator.CurrentStatus().message;
        const int64_t target = head + MetresToEvents(c.placeMetres);
        ASSERT_TRUE(rig.locator.GoTo(target, After::Stand, rig.Now()));
        double nearest = rig.deck.Truth().position;
        ASSERT_TRUE(rig.RunUntil(
            [&] {
                nearest = std::min(nearest, rig.deck.Truth().position);
                return !rig.locator.Driving();
            },
            900));
        const auto status = rig.locator.CurrentStatus();
        EXPECT_EQ(status.phase, Phase::Landed) << status.message;
        EXPECT_LE(std::abs(rig.Count() - target), 1);
        // Pulses may pass the place by a few events, never by a metre.
        EXPECT_GE(nearest, c.placeMetres * 1e6 - 10 * EventMicrometres);
        EXPECT_TRUE(rig.Reversals().empty());
    }
}

TEST(LocatorTest, RefusedOrdersChangeNothing)
{
    Rig rig(500);
    const int64_t here = rig.Count();
    const int64_t left = std::llround(rig.deck.Truth().remaining / EventMicrometres);
    struct Case {
        const char* name;
        std::function<bool(Locator&, double)> order;
        const char* message;
    };
    const Case cases[] = {
        {"beyond the tape", [&](Locator& l, double now) { return l.GoTo(here + left + 100, After::Stand, now); },
         "the tape would run out 100 events before the target"},
        {"play to behind", [&](Locator& l, double now) { return l.PlayTo(here - 50, now); },
         "the target is 50 events behind: play goes forward only"},
        {"play to beyond", [&](Locator& l, double now) { return l.PlayTo(here + left + 1, now); },
         "the tape would run out 1 event before the target"},
        {"loop of none", [&](Locator& l, double now) { return l.Loop(here - 100, here, 0, now); },
         "a loop runs 1 to 1000 times, not 0"},
        {"loop backwards", [&](Locator& l, double now) { return l.Loop(here, here - 100, 2, now); },
         "the loop's end must lie past its start by more than 1 event"},
        {"loop beyond", [&](Locator& l, double now) { return l.Loop(here, here + left + 7, 2, now); },
         "the tape would run out 7 events before the loop's end"},
        {"absurd", [&](Locator& l, double now) { return l.GoTo(INT64_MAX, After::Stand, now); },
         "the target is out of range (9223372036854775807 events)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.order(rig.locator, rig.Now()));
        EXPECT_EQ(rig.locator.CurrentStatus().message, c.message);
        EXPECT_EQ(rig.locator.CurrentStatus().phase, Phase::Idle);
        EXPECT_FALSE(rig.locator.Driving());
        rig.Run(rig.Now() + 0.5);
        EXPECT_TRUE(rig.keys.empty());
    }
    Locator fresh({});
    EXPECT_FALSE(fresh.GoTo(10, After::Stand, 0));
    EXPECT_EQ(fresh.CurrentStatus().message, "no count from the roller yet: the tape's place is not known");
}

// The deck's pause after stop: no play and no wind until it has passed
// since the last stop, nor while the tape still moves.
TEST(LocatorTest, WaitsTheDecksPauseAfterStop)
{
    for (const auto approach : {DeckProfile::Approach::Play, DeckProfile::Approach::Pulses}) {
        Locator::Settings settings;
        settings.profile.pauseAfterStopMs = 700;
        settings.profile.approach = approach;
        Rig rig(100, settings);
        ASSERT_TRUE(rig.locator.GoTo(rig.Count() - MetresToEvents(10), After::Stand, rig.Now()));
        ASSERT_TRUE(rig.RunUntilIdle());
        EXPECT_EQ(rig.locator.CurrentStatus().phase, Phase::Landed);
        std::optional<double> lastStop;
        for (const auto& key : rig.keys) {
            if (key.key == DeckKey::Stop) {
                lastStop = key.seconds;
                continue;
            }
            EXPECT_EQ(key.speedThen, 0) << "a key at " << key.seconds << " s on a moving tape";
            if (lastStop) {
                // The key's own lag (1 to 16 ms) may shorten the gap seen here.
                EXPECT_GE(key.seconds - *lastStop, 0.7 - 0.016) << "a key at " << key.seconds << " s";
            }
        }
    }
}

// Landed, it plays on where asked, and its drive ends there.
TEST(LocatorTest, PlaysOnOnceLanded)
{
    Rig rig(50);
    const int64_t target = rig.Count() + MetresToEvents(20);
    ASSERT_TRUE(rig.locator.GoTo(target, After::Play, rig.Now()));
    ASSERT_TRUE(rig.RunUntilIdle());
    const auto status = rig.locator.CurrentStatus();
    EXPECT_EQ(status.phase, Phase::Playing);
    ASSERT_TRUE(status.landedOff);
    EXPECT_LE(std::abs(*status.landedOff), 1);
    EXPECT_EQ(rig.keys.back().key, DeckKey::Play);
    // Its drive over, a slip is the user's to judge: it presses nothing.
    rig.locator.TakeSlip(rig.Now());
    rig.Run(rig.Now() + 2);
    EXPECT_GT(rig.Count(), target + 32) << "not playing";
    EXPECT_EQ(rig.keys.back().key, DeckKey::Play);
}

// While it winds the progress line counts down: the distance, and the time
// at the speed it goes.
TEST(LocatorTest, TellsItsProgress)
{
    Rig rig(20);
    const int64_t target = rig.Count() + MetresToEvents(100);
    ASSERT_TRUE(rig.locator.GoTo(target, After::Stand, rig.Now()));
    ASSERT_TRUE(rig.RunUntil([&] { return rig.deck.Truth().speed > 4e6; }, 60));
    const auto status = rig.locator.CurrentStatus();
    EXPECT_EQ(status.phase, Phase::Winding);
    EXPECT_EQ(status.target, target);
    EXPECT_NEAR(static_cast<double>(status.toGo), static_cast<double>(target - rig.Count()), 20);
    ASSERT_TRUE(status.secondsToGo);
    const double speed = rig.deck.Truth().speed / EventMicrometres;
    EXPECT_NEAR(*status.secondsToGo, static_cast<double>(status.toGo) / speed, 0.1 * *status.secondsToGo);
    EXPECT_EQ(status.tries, 0);
    EXPECT_FALSE(status.landedOff);
    ASSERT_TRUE(rig.RunUntilIdle());
    EXPECT_EQ(rig.locator.CurrentStatus().toGo, target - rig.Count());
    EXPECT_EQ(rig.locator.CurrentStatus().secondsToGo, std::nullopt);
}

TEST(LocatorTest, PlaysToATargetAhead)
{
    Rig rig(20);
    const int64_t target = rig.Count() + 150;
    ASSERT_TRUE(rig.locator.PlayTo(target, rig.Now()));
    ASSERT_TRUE(rig.RunUntilIdle());
    const auto status = rig.locator.CurrentStatus();
    EXPECT_EQ(status.phase, Phase::Landed) << status.message;
    EXPECT_LE(std::abs(rig.Count() - target), 1);
    EXPECT_EQ(rig.Count(DeckKey::WindForward) + rig.Count(DeckKey::WindBack), 0);
    EXPECT_GE(rig.Count(DeckKey::Play), 1);
}

TEST(LocatorTest, LoopsTheGivenTimes)
{
    Rig rig(20);
    const int64_t from = rig.Count() + MetresToEvents(5);
    const int64_t to = from + 200;
    ASSERT_TRUE(rig.locator.Loop(from, to, 3, rig.Now()));
    ASSERT_TRUE(rig.RunUntilIdle());
    const auto status = rig.locator.CurrentStatus();
    EXPECT_EQ(status.phase, Phase::Landed) << status.message;
    EXPECT_EQ(status.loopsDone, 3);
    EXPECT_LE(std::abs(rig.Count() - to), 2);
    EXPECT_GE(rig.Count(DeckKey::Play), 3);
    EXPECT_GE(rig.Count(DeckKey::WindBack), 2);
    EXPECT_EQ(rig.Reversals(), std::vector<std::string>{});
}

TEST(LocatorTest, ApproachesByPulses)
{
    Locator::Settings settings;
    settings.profile.approach = DeckProfile::Approach::Pulses;
    struct Case {
        double metres;
        bool pulsesOnly;  // near enough to need no wind
    };
    for (const Case c : {Case{0.2, true}, Case{-0.3, true}, Case{10, false}, Case{-30, false}}) {
        const double metres = c.metres;
        SCOPED_TRACE(metres);
        Rig rig(100, settings);
        const int64_t target = rig.Count() + MetresToEvents(metres);
        ASSERT_TRUE(rig.locator.GoTo(target, After::Stand, rig.Now()));
        ASSERT_TRUE(rig.RunUntilIdle());
        const auto status = rig.locator.CurrentStatus();
        EXPECT_EQ(status.phase, Phase::Landed) << status.message;
        rig.Run(rig.Now() + 1);
        EXPECT_LE(std::abs(rig.Count() - target), 1);
        EXPECT_EQ(rig.Count(DeckKey::Play), 0);
        int pulses = 0;
        for (const auto& key : rig.keys)
            pulses += key.pulse > 0 ? 1 : 0;
        if (c.pulsesOnly) {
            EXPECT_GE(pulses, 1);
            EXPECT_EQ(pulses, rig.Count(DeckKey::WindForward) + rig.Count(DeckKey::WindBack));
        }
        EXPECT_EQ(rig.Reversals(), std::vector<std::string>{});
    }
}

TEST(LocatorTest, GivesUpAfterItsTries)
{
    // Fed by hand: a deck that plays at 32 events/s and, stopped, runs on
    // 5 events past the target whatever its speed, as a deck whose brake
    // is worn would. Each try overshoots; the second gives up.
    struct Case {
        int maxTries;
        int plays;
        const char* message;
    };
    const Case cases[] = {
        {1, 1, "could not land within 1 event of the target after 1 try: 5 events past"},
        // Play, wind back past it, play again.
        {3, 2, "could not land within 1 event of the target after 3 tries: 5 events past"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxTries);
        Locator::Settings settings;
        settings.maxTries = c.maxTries;
        Locator locator(settings);
        constexpr int64_t Target = 100;
        double now = 0;
        int64_t count = 0;
        locator.TakeCount(now, count);
        ASSERT_TRUE(locator.GoTo(Target, After::Stand, now));
        DeckKey running = DeckKey::Stop;
        int plays = 0;
        double nextEvent = 0;
        while (locator.Driving() && now < 200) {
            now += 0.01;
            if (running != DeckKey::Stop && now >= nextEvent) {
                count += running == DeckKey::WindBack ? -8 : 1;
                locator.TakeCount(now, count);
                nextEvent = now + (running == DeckKey::Play ? 1.0 / 32 : 0.01);
            }
            for (const auto& key : locator.Tick(now)) {
                if (key.key == DeckKey::Stop && running == DeckKey::Play) {
                    count = Target + 5;
                    locator.TakeCount(now + 0.005, count);
                }
                if (key.key == DeckKey::Stop && running == DeckKey::WindBack)
                    locator.TakeCount(now + 0.005, count -= 3);
                plays += key.key == DeckKey::Play ? 1 : 0;
                running = key.key;
                nextEvent = now + 0.02;
            }
        }
        EXPECT_EQ(plays, c.plays);
        EXPECT_EQ(locator.CurrentStatus().phase, Phase::Failed);
        EXPECT_EQ(locator.CurrentStatus().message, c.message);
        EXPECT_EQ(locator.CurrentStatus().tries, c.maxTries);
    }
}

TEST(LocatorTest, GivesUpAtTheTimeLimit)
{
    Locator::Settings settings;
    settings.timeLimitSeconds = 5;
    Rig rig(20, settings);
    ASSERT_TRUE(rig.locator.GoTo(rig.Count() + MetresToEvents(200), After::Stand, rig.Now()));
    ASSERT_TRUE(rig.RunUntilIdle(60));
    EXPECT_EQ(rig.locator.CurrentStatus().phase, Phase::Failed);
    EXPECT_EQ(rig.locator.CurrentStatus().message, "gave up after 5 s: the time limit");
    EXPECT_EQ(rig.keys.back().key, DeckKey::Stop);
}

TEST(LocatorTest, BadInputLosesNothing)
{
    Locator locator({});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    locator.TakeCount(nan, 5);
    locator.TakeCount(std::numeric_limits<double>::infinity(), 5);
    locator.TakeSlip(nan);
    EXPECT_TRUE(locator.Tick(nan).empty());
    locator.TakeCount(1, 10);
    locator.TakeCount(0.5, 11);  // a clock read out of step
    locator.TakeSupplyLeft(-5);
    locator.TakeCount(2, INT64_MIN);
    EXPECT_TRUE(locator.Tick(2).empty());
    EXPECT_TRUE(locator.GoTo(20, After::Stand, 2));
    EXPECT_EQ(locator.CurrentStatus().toGo, 9);
}

}  // namespace
}  // namespace reelwise

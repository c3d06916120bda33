// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The locator judged on a simulated deck: a light and a heavy deck with
// brakes that act on their reels, keys that land late, a board whose clock
// is off by thousands of ppm and whose lines merge in a wind. The locator
// hears the deck's counts as they arrive, the supply reel's tape left (the
// simulation's own, in events: the reel's estimate is judged elsewhere),
// and its keys go to the board as the protocol's command lines, 1 to 16 ms
// late; the board answers, times short keys and watches the heartbeat as a
// real one does (sim/BoardRemote.h). Each case prints its figures: where
// it landed, how long it took against an ideal wind, its tries, and every
// key that met a moving tape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "deck/Locator.h"
#include "sim/BoardRemote.h"
#include "sim/Deck.h"
#include "sim/DeckKinds.h"
#include "sim/SimRandom.h"

namespace reelwise {
namespace {

using Phase = Locator::Phase;

constexpr double StepSeconds = 0.001;       // the rig's step, the deck's own
constexpr double TickSeconds = 0.010;       // the locator's Tick, as the window calls it
constexpr double BeatSeconds = 0.25;        // the program's heartbeat
constexpr double SupplySeconds = 0.1;       // the supply reel's word, as often as its estimate
constexpr double UsbLow = 0.001, UsbHigh = 0.016;  // s, a command's way to the board
constexpr double LocateLimitSeconds = 900;  // the locator's own limit, and the rig's
constexpr double Metre = 1e6;               // um

const char* Verb(DeckKey key)
{
    switch (key) {
    case DeckKey::Stop: return "stop";
    case DeckKey::Play: return "play";
    case DeckKey::Pause: return "pause";
    case DeckKey::WindForward: return "fwd";
    case DeckKey::WindBack: return "back";
    }
    return "?";
}

// The deck, its board's remote side, the locator, and the program between
// them: it passes the counts on as they arrive, ticks the locator, sends
// its keys and the heartbeat as command lines, and frees the board when the
// locator stops driving.
class Rig {
public:
    struct Options {
        const char* deck = "light";
        double ppm = 0;                // the board's clock off
        double startMetres = 0;        // the tape's place at the start, off the supply reel
        uint64_t seed = 7;
        DeckProfile::Approach approach = DeckProfile::Approach::Play;
    };

    explicit Rig(const Options& options)
        : settings_(Settings(options)),
          deck_(settings_),
          remote_(deck_),
          locator_(LocatorSettings(settings_, options.approach)),
          usb_(options.seed * 31 + 5),
          eventMicrometres_(std::numbers::pi * settings_.roller.diameter / sim::Roller::EventsPerTurn)
    {
        const DeckProfile profile = LocatorSettings(settings_, options.approach).profile;
        Send("deck," + std::to_string(profile.pulseMs) + "," + (profile.activeLow ? "1" : "0") + "," +
             (profile.held ? "1" : "0"));
        RunFor(0.2);
    }

    // The locator's settings for the deck: its pause after stop as the
    // profile a user would type, its way of approaching; its braking not
    // yet learned.
    static Locator::Settings LocatorSettings(const sim::Deck::Settings& deck, DeckProfile::Approach approach)
    {
        Locator::Settings settings;
        settings.profile.pauseAfterStopMs = static_cast<int>(std::lround(deck.pauseAfterStopSeconds * 1000));
        settings.profile.approach = approach;
        return settings;
    }

    static sim::Deck::Settings Settings(const Options& options)
    {
        sim::Deck::Settings settings = *sim::DeckKind(options.deck);
        settings.board.clockPpm = options.ppm;
        settings.board.seed = options.seed;
        settings.startPosition = options.startMetres * Metre;
        return settings;
    }

    // The place in events of a tape `metres` off the supply reel: the
    // count's frame is the board's, 0 where the rig started.
    int64_t EventsAt(double metres) const
    {
        return static_cast<int64_t>(std::floor((metres * Metre - settings_.startPosition) / eventMicrometres_));
    }
    double EventMicrometres() const { return eventMicrometres_; }

    // One step of the world: lines to and from the board, the deck, the
    // program's ticks and beats.
    void Step()
    {
        now_ += StepSeconds;
        while (!toBoard_.empty() && toBoard_.front().first <= now_) {
            if (linkUp)
                remote_.Receive(toBoard_.front().second, toBoard_.front().first);
            toBoard_.pop_front();
        }
        remote_.Until(now_);
        deck_.RunUntil(now_, [this](const sim::SimulatedLine& line) {
            if (line.text) {
                said.push_back(*line.text);
                return;
            }
            if (linkUp && programRuns)
                locator_.TakeCount(line.arrivalSeconds, line.count);
        });
        const sim::DeckTruth truth = deck_.Truth();
        if (truth.position <= 0 || truth.remaining <= 0)
            reachedEnd = true;
        if (!programRuns)
            return;
        if (now_ >= nextSupply_) {
            nextSupply_ = now_ + SupplySeconds;
            locator_.TakeSupplyLeft(static_cast<int64_t>(std::floor(truth.remaining / eventMicrometres_)));
        }
        if (now_ >= nextTick_) {
            nextTick_ = now_ + TickSeconds;
            for (const Locator::Command& command : locator_.Tick(now_)) {
                keys.push_back({now_, command});
                std::string body = Verb(command.key);
                if (command.seconds > 0)
                    // In the command's range (1 to 10000 ms) before it is rounded.
                    body += "," + std::to_string(std::lround(std::clamp(command.seconds * 1000, 1.0, 10000.0)));
                Send(body);
            }
            phases.push_back({now_, locator_.CurrentStatus().phase});
            if (locator_.Driving()) {
                freed_ = false;
                if (now_ >= nextBeat_) {
                    nextBeat_ = now_ + BeatSeconds;
                    Send("beat");
                }
            } else if (!freed_) {
                freed_ = true;
                Send("free");
            }
        }
    }

    void RunFor(double seconds)
    {
        const double end = now_ + seconds;
        while (now_ < end)
            Step();
    }
    // Runs until `done` or `seconds` more; whether `done` came.
    bool RunUntil(const std::function<bool()>& done, double seconds)
    {
        const double end = now_ + seconds;
        while (now_ < end) {
            Step();
            if (done())
                return true;
        }
        return false;
    }
    bool RunUntilPhase(Phase phase, double seconds)
    {
        return RunUntil([&] { return locator_.CurrentStatus().phase == phase; }, seconds);
    }
    bool Ended() const
    {
        const Phase phase = locator_.CurrentStatus().phase;
        return phase == Phase::Landed || phase == Phase::Stopped || phase == Phase::Failed;
    }
    // Runs until the tape stands with no key of the locator's under way.
    void Settle() { RunUntil([&] { return deck_.Truth().standing && toBoard_.empty(); }, 30); RunFor(0.5); }

    double Now() const { return now_; }
    sim::Deck& Deck() { return deck_; }
    sim::BoardRemote& Remote() { return remote_; }
    Locator& Driver() { return locator_; }
    const sim::Deck::Settings& DeckSettings() const { return settings_; }

    struct Key {
        double seconds;
        Locator::Command command;
    };
    std::vector<Key> keys;                         // every key the locator asked for
    std::vector<std::pair<double, Phase>> phases;  // the phase at each tick
    std::vector<std::string> said;                 // the board's words
    bool reachedEnd = false;                       // the tape ran to an end of the reel
    bool linkUp = true;                            // the port is there
    bool programRuns = true;                       // the program ticks and beats

private:
    void Send(const std::string& body)
    {
        const std::string line = sim::BoardRemote::WithChecksum("!" + std::to_string(seq_) + "," + body) + "\n";
        seq_ = (seq_ + 1) % 65536;
        const double at = std::max(lastArrival_, now_ + usb_.Between(UsbLow, UsbHigh));
        lastArrival_ = at;
        toBoard_.emplace_back(at, line);
    }

    sim::Deck::Settings settings_;
    sim::Deck deck_;
    sim::BoardRemote remote_;
    Locator locator_;
    sim::SimRandom usb_;
    double eventMicrometres_;
    double now_ = 0;
    double nextTick_ = 0, nextBeat_ = 0, nextSupply_ = 0;
    double lastArrival_ = 0;
    bool freed_ = true;
    int seq_ = 0;
    std::deque<std::pair<double, std::string>> toBoard_;
};

// The ideal locate: a wind from a stand at full speed, its stop key acting
// at once (no lag), pressed at the one moment that stands the tape at the
// middle of the target's event; the time until it stands. Found by
// bisecting the stop's moment on the same transport's physics.
double IdealSeconds(const sim::Deck::Settings& deckSettings, double targetPosition)
{
    sim::Deck::Settings settings = deckSettings;
    settings.keyLagSeconds = 0;
    const bool forward = targetPosition > settings.startPosition;
    const auto standsAt = [&](double stop, double& stood) {
        sim::Deck deck(settings);
        deck.Command(forward ? sim::TransportCommand::WindForward : sim::TransportCommand::WindBack, 0);
        deck.Command(sim::TransportCommand::Stop, stop);
        deck.RunUntil(stop, nullptr);
        while (!deck.Truth().standing && deck.Now() < stop + 30)
            deck.RunUntil(deck.Now() + 0.01, nullptr);
        stood = deck.Now();
        return deck.Truth().position;
    };
    double low = 0, high = 600, stood = 0;
    for (int i = 0; i < 40; ++i) {
        const double middle = (low + high) / 2;
        const double position = standsAt(middle, stood);
        if ((position < targetPosition) == forward)
            low = middle;
        else
            high = middle;
    }
    standsAt(high, stood);
    return stood;
}

struct Landing {
    bool ended = false;
    Phase phase = Phase::Idle;
    double seconds = 0;       // from the order until the locator says it landed
    int64_t off = 0;          // events, the tape's true count against the target (+ past it)
    int tries = 0;
    std::optional<int64_t> coastShort;  // events the wind's coast stood short of the target (- past it)
    std::string message;
};

// A GoTo on the rig, to its end and until the tape stands.
Landing Locate(Rig& rig, int64_t target, Locator::After after = Locator::After::Stand)
{
    Landing landing;
    const double began = rig.Now();
    const int64_t start = rig.Deck().Truth().rollerCount;
    EXPECT_TRUE(rig.Driver().GoTo(target, after, began)) << rig.Driver().CurrentStatus().message;
    // The wind's coast ends where the locator waits for the tape to stand
    // (or the approach begins): the braking it predicted, judged.
    bool braked = false, coasted = false;
    landing.ended = rig.RunUntil(
        [&] {
            const Phase phase = rig.Driver().CurrentStatus().phase;
            braked = braked || phase == Phase::Braking;
            if (braked && !coasted &&
                (phase == Phase::Approaching || (phase == Phase::Settling && rig.Deck().Truth().standing))) {
                coasted = true;
                const int64_t off = rig.Deck().Truth().rollerCount - target;
                landing.coastShort = target > start ? -off : off;
            }
            return rig.Ended();
        },
        LocateLimitSeconds + 10);
    const Locator::Status status = rig.Driver().CurrentStatus();
    landing.seconds = rig.Now() - began;
    landing.phase = status.phase;
    landing.tries = status.tries;
    landing.message = status.message;
    rig.Settle();
    landing.off = rig.Deck().Truth().rollerCount - target;
    return landing;
}

// --- Landings --------------------------------------------------------------

struct LandingCase {
    const char* deck;
    double startMetres;
    double metres;      // + forward
    double ppm;
    // By short winds, timed on the board's clock, as a deck with no slow
    // speed is approached; by play otherwise.
    bool pulses = false;
};

void PrintTo(const LandingCase& c, std::ostream* out)
{
    *out << c.deck << " " << (c.metres > 0 ? "forward " : "back ") << std::abs(c.metres) << " m from " << c.startMetres
         << " m, clock " << c.ppm << " ppm" << (c.pulses ? ", by pulses" : "");
}

class LocatorLandingTest : public testing::TestWithParam<LandingCase> {};

// Lands within the tolerance (one event, some 6 mm on a 37.9 mm roller),
// turns no moving tape round, presses nothing inside the deck's pause
// after stop; a second locate on the same deck starts from the braking
// the first taught it.
TEST_P(LocatorLandingTest, LandsWithinAnEventAndNeverReversesAMovingTape)
{
    const LandingCase& c = GetParam();
    Rig rig({c.deck, c.ppm, c.startMetres, 11,
             c.pulses ? DeckProfile::Approach::Pulses : DeckProfile::Approach::Play});
    const int64_t tolerance = Locator::Settings{}.toleranceEvents;
    const double ideal =
        IdealSeconds(rig.DeckSettings(), rig.DeckSettings().startPosition +
                                             (static_cast<double>(rig.EventsAt(c.startMetres + c.metres)) + 0.5) *
                                                 rig.EventMicrometres());
    // First there, then back to the start and there again.
    const int64_t there = rig.EventsAt(c.startMetres + c.metres);
    const Landing first = Locate(rig, there);
    const Locator::Braking learned = rig.Driver().LearnedBraking();
    const Landing home = Locate(rig, 0);
    const Landing second = Locate(rig, there);
    const auto print = [&](const char* which, const Landing& l) {
        std::printf("[ judge    ] %s %s %.0f m%s, %s locate (%+.0f ppm): %s %+lld events (%.1f mm) in %.1f s, "
                    "ideal %.1f s (x%.2f), %d tries, %s%s%s\n",
                    c.deck, c.metres > 0 ? "forward" : "back", std::abs(c.metres), c.pulses ? " by pulses" : "", which,
                    c.ppm, PhaseName(l.phase), static_cast<long long>(l.off),
                    static_cast<double>(l.off) * rig.EventMicrometres() / 1000, l.seconds, ideal, l.seconds / ideal,
                    l.tries,
                    l.coastShort ? ("its wind stood " + std::to_string(*l.coastShort) + " events short").c_str()
                                 : "no wind stood measured",
                    l.message.empty() ? "" : ": ",
                    l.message.c_str());
    };
    print("first", first);
    print("second", second);
    std::printf("[ judge    ] %s: learned after the first: lag %.3f s, forward %.0f, back %.0f events/s^2 (%d stops); "
                "reversals %zu, keys ignored in the pause after stop %zu, board halts %lld\n",
                c.deck, learned.lagSeconds, learned.forwardDecel, learned.backDecel, learned.stopsLearned,
                rig.Deck().Reversals().size(), rig.Deck().Ignored().size(),
                static_cast<long long>(rig.Remote().Halts()));
    for (const Landing* l : {&first, &home, &second}) {
        EXPECT_TRUE(l->ended);
        EXPECT_EQ(l->phase, Phase::Landed) << l->message;
        EXPECT_LE(std::abs(l->off), tolerance);
    }
    EXPECT_GT(learned.stopsLearned, 0);
    EXPECT_TRUE(rig.Deck().Reversals().empty());
    EXPECT_TRUE(rig.Deck().Ignored().empty());
    EXPECT_FALSE(rig.reachedEnd);
    EXPECT_EQ(rig.Remote().Halts(), 0);
    // Every key the locator asked for was a command the board took.
    EXPECT_EQ(rig.Remote().Refused(), 0);
    EXPECT_EQ(rig.Remote().Unanswered(), 0);
}

const LandingCase LandingCases[] = {
    {"light", 20, 10, 3000},   {"light", 20, 100, -3000},  {"light", 20, 500, 3000},
    {"light", 530, -10, -3000}, {"light", 530, -100, 3000}, {"light", 530, -500, -3000},
    {"heavy", 100, 10, -3000},  {"heavy", 100, 100, 3000},  {"heavy", 100, 500, -3000},
    {"heavy", 700, -10, 3000},  {"heavy", 700, -100, -3000}, {"heavy", 700, -500, 3000},
    {"light", 20, 100, 3000, true}, {"light", 530, -100, -3000, true},
    {"heavy", 100, 100, -3000, true}, {"heavy", 700, -100, 3000, true},
};
INSTANTIATE_TEST_SUITE_P(Table, LocatorLandingTest, testing::ValuesIn(LandingCases));

// --- Safety ------------------------------------------------------------------

// A rig started 50 m into the tape, its clock 2000 ppm fast.
Rig::Options At50(const char* deck)
{
    return {deck, 2000, 50, 3};
}

// Runs a forward locate of 400 m until the tape winds at 2 m/s or more.
void StartWinding(Rig& rig)
{
    EXPECT_TRUE(rig.Driver().GoTo(rig.EventsAt(450), Locator::After::Stand, rig.Now()));
    EXPECT_TRUE(rig.RunUntil([&] { return rig.Deck().Truth().speed > 2e6; }, 20));
}

// The time the stop key reached the transport after `from`, or nothing.
std::optional<double> StoppedAfter(Rig& rig, double from, double seconds)
{
    const bool stopped = rig.RunUntil(
        [&] { return rig.Deck().Truth().command == sim::TransportCommand::Stop; }, seconds);
    if (!stopped)
        return std::nullopt;
    return rig.Now() - from;
}

// The program hangs mid-wind: no tick, no beat. The board stops the deck
// a second after the last command it heard, and says why.
TEST(LocatorSafetyTest, SilentProgramLeavesTheDeckStopped)
{
    Rig rig(At50("light"));
    StartWinding(rig);
    const double hung = rig.Now();
    rig.programRuns = false;
    const std::optional<double> after = StoppedAfter(rig, hung, 5);
    ASSERT_TRUE(after) << "the deck still winds 5 s after the program hung";
    std::printf("[ judge    ] program hung mid-wind: stop key at the transport %.3f s later\n", *after);
    // The last beat went at most 0.25 s before, reached the board at most
    // 16 ms after; the deck's relays take their lag.
    EXPECT_LE(*after, 1.0 + rig.DeckSettings().keyLagSeconds + 0.002);
    rig.RunFor(1);
    EXPECT_NE(std::find(rig.said.begin(), rig.said.end(), sim::BoardRemote::WithChecksum("!halt,silent")),
              rig.said.end());
}

// The port goes away mid-wind: the program runs on, but nothing it sends
// reaches the board, nor any count the locator. The board stops the deck
// within a second; the locator, hearing no count, calls it a jam.
TEST(LocatorSafetyTest, LostPortLeavesTheDeckStopped)
{
    Rig rig(At50("light"));
    StartWinding(rig);
    const double gone = rig.Now();
    rig.linkUp = false;
    const std::optional<double> after = StoppedAfter(rig, gone, 5);
    ASSERT_TRUE(after) << "the deck still winds 5 s after its port went";
    std::printf("[ judge    ] port gone mid-wind: stop key at the transport %.3f s later\n", *after);
    EXPECT_LE(*after, 1.0 + rig.DeckSettings().keyLagSeconds + 0.002);
    rig.RunFor(2);
    EXPECT_NE(rig.Driver().CurrentStatus().phase, Phase::Winding);
}

// The roller stops counting while the tape winds on (a slipping or
// jammed roller, a broken tape): the locator stops the deck within its
// silence (1 s) and says so, with the deck well short of the tape's end.
TEST(LocatorSafetyTest, JamStopsTheDeck)
{
    for (const char* deck : {"light", "heavy"}) {
        Rig rig(At50(deck));
        StartWinding(rig);
        const double jam = rig.Now();
        const double atJam = rig.Deck().Truth().position;
        rig.Deck().Slip(200 * Metre, jam);
        const size_t keysBefore = rig.keys.size();
        const bool stopped = rig.RunUntil([&] { return rig.keys.size() > keysBefore; }, 5);
        ASSERT_TRUE(stopped) << deck << ": no key in 5 s of a jam";
        const Rig::Key key = rig.keys[keysBefore];
        const double speed = rig.Deck().Truth().speed;
        rig.Settle();
        std::printf("[ judge    ] %s jam at %.1f m/s: stop key %.3f s later, the tape ran %.1f m uncounted; %s: %s\n",
                    deck, speed / 1e6, key.seconds - jam, (rig.Deck().Truth().position - atJam) / Metre,
                    PhaseName(rig.Driver().CurrentStatus().phase),
                    rig.Driver().CurrentStatus().message.c_str());
        EXPECT_EQ(key.command.key, DeckKey::Stop) << deck;
        EXPECT_LE(key.seconds - jam, Locator::Settings{}.silentWindSeconds + 0.1) << deck;
        EXPECT_TRUE(rig.Deck().Truth().standing) << deck;
        EXPECT_EQ(rig.Driver().CurrentStatus().phase, Phase::Stopped) << deck;
        EXPECT_FALSE(rig.Driver().CurrentStatus().message.empty()) << deck;
        EXPECT_TRUE(rig.Deck().Reversals().empty()) << deck;
    }
}

// A target beyond the tape's end: refused, or the wind stops before the
// deck's end switch would. A target half a metre short of the end, after
// a full-speed wind: the tape coasts further than the unlearned braking
// says (the take-up reel is full there, the brakes at their weakest), so
// only a locator that watches the tape left stops it short of the end.
TEST(LocatorSafetyTest, TapesEndAheadIsNeverReached)
{
    struct Case {
        const char* deck;
        double start, target;  // m off the supply reel
    };
    const Case cases[] = {{"light", 100, 560}, {"light", 500, 545}, {"heavy", 600, 800}, {"heavy", 740, 770},
                          {"light", 300, 539.5}, {"heavy", 400, 761.5}};
    for (const Case& c : cases) {
        Rig rig({c.deck, -2000, c.start, 5});
        rig.RunFor(0.5);  // the supply reel's word has come
        const bool taken = rig.Driver().GoTo(rig.EventsAt(c.target), Locator::After::Stand, rig.Now());
        if (taken)
            rig.RunUntil([&] { return rig.Ended(); }, LocateLimitSeconds);
        rig.Settle();
        const sim::DeckTruth truth = rig.Deck().Truth();
        std::printf("[ judge    ] %s from %.0f m to %.1f m (the tape %.0f m): %s, %s, %.2f m of tape left: %s\n", c.deck,
                    c.start, c.target, rig.DeckSettings().supply.length / Metre, taken ? "taken" : "refused",
                    PhaseName(rig.Driver().CurrentStatus().phase), truth.remaining / Metre,
                    rig.Driver().CurrentStatus().message.c_str());
        EXPECT_FALSE(rig.reachedEnd) << c.deck << " " << c.start;
        // Landed short of the end, or stopped and told why.
        if (rig.Driver().CurrentStatus().phase != Phase::Landed) {
            EXPECT_FALSE(rig.Driver().CurrentStatus().message.empty()) << c.deck << " " << c.start;
        }
        EXPECT_TRUE(rig.Deck().Reversals().empty());
    }
}

// The user's Stop in each phase: the next tick sends stop, nothing moves
// the tape after it, and the locator says it stopped.
TEST(LocatorSafetyTest, UsersStopInEveryPhase)
{
    struct Case {
        Phase phase;
        double metres;   // forward
        Locator::After after;
    };
    const Case cases[] = {
        {Phase::Winding, 100, Locator::After::Stand},     {Phase::Braking, 100, Locator::After::Stand},
        {Phase::Settling, 100, Locator::After::Stand},    {Phase::Approaching, 100, Locator::After::Stand},
        {Phase::Approaching, 10, Locator::After::Stand},  {Phase::Playing, 30, Locator::After::Play},
    };
    for (const char* deck : {"light", "heavy"}) {
        for (const Case& c : cases) {
            Rig rig({deck, 1000, 150, 9});
            ASSERT_TRUE(rig.Driver().GoTo(rig.EventsAt(150 + c.metres), c.after, rig.Now()));
            if (!rig.RunUntilPhase(c.phase, 120)) {
                std::printf("[ judge    ] %s %.0f m: the phase %s never came (%s)\n", deck, c.metres,
                            PhaseName(c.phase), PhaseName(rig.Driver().CurrentStatus().phase));
                continue;
            }
            const double pressed = rig.Now();
            rig.Driver().Stop(pressed);
            const size_t keysBefore = rig.keys.size();
            rig.RunFor(2 * TickSeconds);
            ASSERT_GT(rig.keys.size(), keysBefore) << deck << " " << PhaseName(c.phase);
            EXPECT_EQ(rig.keys[keysBefore].command.key, DeckKey::Stop) << deck << " " << PhaseName(c.phase);
            rig.RunFor(3);
            rig.Settle();
            for (size_t i = keysBefore; i < rig.keys.size(); ++i)
                EXPECT_EQ(rig.keys[i].command.key, DeckKey::Stop) << deck << " " << PhaseName(c.phase);
            EXPECT_TRUE(rig.Deck().Truth().standing) << deck << " " << PhaseName(c.phase);
            EXPECT_EQ(rig.Deck().Truth().command, sim::TransportCommand::Stop) << deck << " " << PhaseName(c.phase);
            EXPECT_EQ(rig.Driver().CurrentStatus().phase, Phase::Stopped) << deck << " " << PhaseName(c.phase);
            EXPECT_FALSE(rig.Driver().Driving()) << deck << " " << PhaseName(c.phase);
            EXPECT_TRUE(rig.Deck().Reversals().empty()) << deck << " " << PhaseName(c.phase);
            std::printf("[ judge    ] %s user's stop while %s: stop key %.3f s later\n", deck, PhaseName(c.phase),
                        rig.keys[keysBefore].seconds - pressed);
        }
    }
}

// A new target while the tape winds, behind it: no moving tape is turned
// round, and it lands on the new target.
TEST(LocatorSafetyTest, NewTargetWhileMovingLandsThereWithoutReversing)
{
    for (const char* deck : {"light", "heavy"}) {
        Rig rig(At50(deck));
        StartWinding(rig);
        const int64_t target = rig.EventsAt(20);
        const Landing landing = Locate(rig, target);
        std::printf("[ judge    ] %s new target behind mid-wind: %s %+lld events, %d tries, reversals %zu, ignored %zu\n",
                    deck, PhaseName(landing.phase), static_cast<long long>(landing.off), landing.tries,
                    rig.Deck().Reversals().size(), rig.Deck().Ignored().size());
        EXPECT_EQ(landing.phase, Phase::Landed) << deck << " " << landing.message;
        EXPECT_LE(std::abs(landing.off), Locator::Settings{}.toleranceEvents) << deck;
        EXPECT_TRUE(rig.Deck().Reversals().empty()) << deck;
        EXPECT_TRUE(rig.Deck().Ignored().empty()) << deck;
    }
}

}  // namespace
}  // namespace reelwise

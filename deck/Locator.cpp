// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "deck/Locator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <limits>
#include <string>
#include <utility>

namespace reelwise {
namespace {

// A tape whose count has not moved for so long after its stop key stands
// (s): a play's counts come every 31 ms, the last of a wind's braking
// within a few ms of its stand.
constexpr double StandSeconds = 0.25;
// The speed is the slope of the counts over at least this long (s) and at
// least SpeedSamples counts: a wind's lines come merged every ~2.5 ms and
// late by an uneven 1 to 16 ms; over 0.1 s that leaves the speed off by
// some 3 %, and the coast (2 s of it at 5 m/s) off by 6 %, tens of events.
// Over 0.6 s, with a curve so that a wind still gathering speed is read
// at its end, the simulated deck's landings after a few stops fall
// within some 30 events of the aim (from 80 and more over 0.1 s).
constexpr double SpeedWindowSeconds = 0.6;
constexpr size_t SpeedSamples = 4;
// With so many counts in the window the fit takes a curve.
constexpr size_t CurveSamples = 8;
// Counts in the window at most (a wind's 0.6 s holds some 240 lines).
constexpr size_t HistorySamples = 512;
// The window's sums are made anew after so long (s).
constexpr double RebaseSeconds = 2.0;
// A count is taken as the tape's place until so long after it (s); beyond
// that the tape has slowed and the slope is stale.
constexpr double MaxExtrapolationSeconds = 0.05;
// A count not moved for longer than this (s) bounds the speed at two
// events over the wait, as a tape that has slowed gives no count to slope.
constexpr double SlowingSeconds = 0.05;
// The play speed until one is measured (events/s): 19.05 cm/s on the
// counter's 37.9 mm roller, 5.95 mm an event.
constexpr double DefaultPlaySpeed = 32;
// A play stopped runs on for the key's lag and about half its pinch
// roller's fall (s, a fall of ~0.1 s), until a stop teaches it.
constexpr double PlayFallGuessSeconds = 0.05;
// A play is steady (its ramp over) so long after its key (s).
constexpr double PlaySteadySeconds = 0.6;
// A target ahead within so much play (s) is played into from standing; a
// wind there would cost as long in its spin-up and its braking.
constexpr double PlayApproachSeconds = 15;
// A target behind on a deck that approaches by play: wind back past it by
// this much play (s) and at least MinBackMarginEvents (340 events: 2 m),
// which a wind back's landing error stays within.
constexpr double BackMarginPlaySeconds = 3;
constexpr double MinBackMarginEvents = 340;
// A wind's first count may come so much later than its key (s) on top of
// silentWindSeconds: the relays, the motors' spin-up; a play's likewise.
constexpr double SpinUpSeconds = 0.5;
// A wind whose tape moves this far away from its aim, counted from the
// nearest it came since its key, runs the wrong way: a roller wired
// backwards (its A and B swapped) or the deck's wind keys swapped. 200
// events are some 1.2 m on a 37.9 mm roller, a fifth of a second of a wind:
// no tape that a wind toward the aim moves goes so far the other way, as a
// wind is only ever pressed on a standing tape.
constexpr double RunawayEvents = 200;
// A forward wind stops where the tape left on the supply reel falls to
// its coast and this (events, 1 m): the reel's figure is off by some turns.
constexpr double SupplyMarginEvents = 170;
// A wind back stands at least this far (events, 1 m) this side of the
// tape's start: the leader's turns that hold it on the take-up reel.
constexpr double HeadMarginEvents = 170;
// Stops slower than this (events/s) teach nothing of the braking: their
// coast is within the count's own step.
constexpr double MinLearnSpeed = 50;
// The braking learned stays within these (events/s^2): a coast measured
// on a slipping roller or a stop pressed by hand would throw it anywhere.
constexpr double MinDecel = 20;
constexpr double MaxDecel = 1e6;
// A new stop weighs at least this much against those before it: the deck
// warms, its tape changes.
constexpr double MinLearnWeight = 0.34;
// The winds' stops kept for the braking's fit: the latest, as a deck's
// braking drifts as it warms and its tape changes.
constexpr size_t WindStopsKept = 12;
// The braking's fit: how much its guesses weigh against one stop (the
// lag's guess, that the brakes hold alike both ways), and the longest lag
// (s) that is any link's and relay's: a fit beyond it is noise.
constexpr double LagGuessWeight = 0.1;
constexpr double SameWaysWeight = 1.0;
constexpr double MaxLagSeconds = 0.3;
// A pulse of s seconds moves the tape about gain s^2 events (a wind's
// ramp up and its braking, both about 2.5 m/s^2, 420 events/s^2); the gain
// is learned per direction from each pulse.
constexpr double DefaultPulseGain = 400;
constexpr double MinPulseGain = 1;
// A target farther than so many pulses' worth from standing is wound to.
constexpr double PulseApproachPulses = 20;
// Pulses an approach may take, per try, before it gives up.
constexpr int PulsesPerTry = 20;
// Ticks come every 10 to 20 ms; a gap beyond this (s) is a pause of the
// caller, not its rhythm.
constexpr double MaxTickGap = 0.05;
// Targets and counts beyond this (events, 6 million km) are nonsense; the
// limit keeps every difference within a double's exact integers.
constexpr double MaxEvents = 1e12;
constexpr int MaxLoopTimes = 1000;

int Sign(double x) { return x < 0 ? -1 : 1; }

// A distance in events for a message or the status, clamped so that the
// cast stays in range whatever the input.
int64_t Events(double x)
{
    if (!std::isfinite(x))
        return 0;
    return static_cast<int64_t>(std::llround(std::clamp(x, -MaxEvents * 4, MaxEvents * 4)));
}

std::string EventsText(int64_t n)
{
    const int64_t magnitude = n < 0 ? -n : n;
    return std::to_string(magnitude) + (magnitude == 1 ? " event" : " events");
}

// Gaussian elimination with partial pivoting of a 3x3 system [A | r];
// false where it is singular.
bool Solve(double (&m)[3][4], double (&p)[3])
{
    for (int c = 0; c < 3; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 3; ++r)
            if (std::abs(m[r][c]) > std::abs(m[pivot][c]))
                pivot = r;
        if (!(std::abs(m[pivot][c]) > 1e-9))
            return false;
        for (int j = 0; j < 4; ++j)
            std::swap(m[c][j], m[pivot][j]);
        for (int r = 0; r < 3; ++r) {
            if (r == c)
                continue;
            const double f = m[r][c] / m[c][c];
            for (int j = c; j < 4; ++j)
                m[r][j] -= f * m[c][j];
        }
    }
    for (int c = 0; c < 3; ++c)
        p[c] = m[c][3] / m[c][c];
    return true;
}

bool IsWind(DeckKey key) { return key == DeckKey::WindForward || key == DeckKey::WindBack; }
bool IsMotion(DeckKey key) { return IsWind(key) || key == DeckKey::Play; }

}  // namespace

struct Locator::State {
    Settings settings;
    Braking braking;

    // The counts, one a change.
    struct Sample {
        double seconds;
        double events;
    };
    std::deque<Sample> samples;  // the speed's window
    // Its sums: of t^k (k 0 to 4) and of e t^k (k 0 to 2), t in seconds
    // from timeOrigin, e in events from eventsOrigin.
    struct Sums {
        double t[5];
        double e[3];
    } sums = {};
    double timeOrigin = 0;
    double eventsOrigin = 0;
    bool haveCount = false;
    double lastCountSeconds = 0;
    int64_t lastEvents = 0;
    double lastChangeSeconds = 0;
    double slope = 0;  // events/s, fitted at the latest change

    // The supply reel's figure and the count when it came: between its
    // figures the tape left falls by the counts.
    std::optional<int64_t> supplyLeft;
    std::optional<int64_t> head;  // events: where the tape starts
    double windFrom = 0;          // events: where the latest wind's key was pressed
    int64_t supplyAtEvents = 0;

    // The keys: the motion key in force (Stop once stopped, or once a timed
    // pulse has run out) and when.
    DeckKey inForce = DeckKey::Stop;
    double keySeconds = 0;
    // The wind's nearest approach to its aim (events along), since the key
    // pressed at runawayKey toward runawayAim (a new order's wind winds on
    // toward its own): a wind that leaves it far behind runs away.
    double runawayKey = -1;
    double runawayAim = 0;
    double leastAlong = 0;
    double stopSeconds = -std::numeric_limits<double>::infinity();

    // A stop whose coast is being measured.
    struct PendingStop {
        DeckKey from;
        double speed;     // events/s, its size
        double position;  // events, at the key
    };
    std::optional<PendingStop> pendingStop;
    struct WindStop {
        int direction;  // 0 forward, 1 back
        double speed;   // events/s at the key
        double coast;   // events from the key to the stand
    };
    std::deque<WindStop> windStopsSeen;  // the latest
    bool brakingKept = false;   // the braking came learned from an earlier run
    Braking kept;               // as it came
    double lagGuess = 0;        // s, the lag this run started from
    double playStopSeconds;     // s: a play's coast after its Stop, over its speed
    // The play's coast until one is measured: the lag this run started
    // from (a lag fitted to the winds' stops carries their own errors).
    double PlayStopSeconds() const
    {
        return playStops == 0 ? lagGuess + PlayFallGuessSeconds : playStopSeconds;
    }
    int playStops = 0;
    double playSpeed = 0;       // events/s, measured
    double pulseGain[2] = {DefaultPulseGain, DefaultPulseGain};  // events/s^2, forward and back
    bool pulseSeen[2] = {false, false};
    double maxWindSpeed = 0;    // events/s, the fastest seen

    // What the locator does now.
    enum class Order { None, GoTo, PlayTo, Loop };
    enum class Leg { None, Wind, Play, Pulse, Stop };
    Order order = Order::None;
    Leg leg = Leg::None;
    After after = After::Stand;
    Phase phase = Phase::Idle;
    int64_t target = 0;
    double aim = 0;            // a wind's aim: the target, or past it by the back margin
    int windDirection = 1;
    int64_t loopFrom = 0, loopTo = 0;
    int loopTimes = 0;
    bool loopPass = false;     // a loop's play from `from` to `to`
    int tries = 0;
    int loopsDone = 0;
    int windsThisOrder = 0;
    int lastPulseDirection = 0;
    int pulses = 0;
    double pulseSeconds = 0;
    int64_t pulseFrom = 0;
    std::optional<int64_t> landedOff;
    std::string message;
    double orderSeconds = 0;
    bool needStop = false;     // an order that must stop the tape first
    bool needWindKey = false;  // an order that winds on from play: its key at the next tick
    bool userStop = false;
    std::optional<double> slipSeconds;
    double lastTick = 0;
    double tickGap = 0.015;

    double Decel(int direction) const { return direction > 0 ? braking.forwardDecel : braking.backDecel; }
    // Events a wind at `speed` coasts after its Stop key.
    double Coast(double speed, int direction) const
    {
        const double v = std::abs(speed);
        return v * braking.lagSeconds + v * v / (2 * Decel(direction));
    }
    double PlaySpeed() const
    {
        if (settings.playSpeed > 0)
            return settings.playSpeed;
        return playSpeed > 0 ? playSpeed : DefaultPlaySpeed;
    }
    double BackMargin() const { return std::max(MinBackMarginEvents, BackMarginPlaySeconds * PlaySpeed()); }
    // The target lies too near the tape's start to pass it on a wind back
    // and play into it.
    bool NearHead() const
    {
        return head && static_cast<double>(target) - BackMargin() < static_cast<double>(*head) + HeadMarginEvents;
    }

    // events/s, + forward: the counts' least-squares slope over the last
    // SpeedWindowSeconds (SpeedSamples counts at least).
    double Speed(double now) const
    {
        if (!haveCount)
            return 0;
        const double still = now - lastChangeSeconds;
        if (still >= StandSeconds)
            return 0;
        if (still > SlowingSeconds) {
            const double bound = 2 / still;
            return std::clamp(slope, -bound, bound);
        }
        return slope;
    }
    // A count that moved: into the window, the oldest out of it, and the
    // slope fitted anew. The window holds the counts of the last
    // SpeedWindowSeconds (SpeedSamples at least), never across a stand:
    // the counts before it are another motion's. Its sums are kept as
    // counts come and go, so that a count costs the same whatever the
    // window holds.
    void AddSample(double seconds, double events)
    {
        if (!samples.empty() && seconds - samples.back().seconds >= StandSeconds) {
            samples.clear();
            sums = {};
        }
        if (samples.empty()) {
            timeOrigin = seconds;
            eventsOrigin = events;
        }
        samples.push_back({seconds, events});
        Sum(samples.back(), 1);
        while (samples.size() > HistorySamples ||
               (samples.size() > SpeedSamples && seconds - samples[1].seconds >= SpeedWindowSeconds)) {
            Sum(samples.front(), -1);
            samples.pop_front();
        }
        // Sums taken and given back drift, and times far from their
        // origin lose digits: both are made anew now and then.
        if (seconds - timeOrigin > RebaseSeconds) {
            timeOrigin = samples.front().seconds;
            eventsOrigin = samples.front().events;
            sums = {};
            for (const auto& sample : samples)
                Sum(sample, 1);
        }
        FitSpeed();
    }
    void Sum(const Sample& sample, double sign)
    {
        const double t = sample.seconds - timeOrigin;
        const double e = sample.events - eventsOrigin;
        double power = sign;
        for (int k = 0; k <= 4; ++k) {
            sums.t[k] += power;
            if (k <= 2)
                sums.e[k] += power * e;
            power *= t;
        }
    }
    // The slope at the latest count: a quadratic fit over the window, so
    // that a wind still gathering speed (or a stop's braking) is read at
    // its end and not at the window's middle; a straight line where the
    // counts are too few for a curve.
    void FitSpeed()
    {
        slope = 0;
        if (samples.size() < 2)
            return;
        const bool curve = samples.size() >= CurveSamples;
        double m[3][4] = {{sums.t[0], sums.t[1], sums.t[2], sums.e[0]},
                          {sums.t[1], sums.t[2], sums.t[3], sums.e[1]},
                          {sums.t[2], sums.t[3], sums.t[4], sums.e[2]}};
        if (!curve) {
            m[0][2] = m[1][2] = m[2][0] = m[2][1] = m[2][3] = 0;
            m[2][2] = 1;
        }
        double p[3];
        if (Solve(m, p))
            slope = p[1] + 2 * p[2] * (samples.back().seconds - timeOrigin);
    }
    // The tape's place now (events): the last count, carried on at the speed.
    double Position(double now) const
    {
        const double since = std::clamp(now - lastCountSeconds, 0.0, MaxExtrapolationSeconds);
        return static_cast<double>(lastEvents) + Speed(now) * since;
    }
    bool Standing(double now) const
    {
        return haveCount && !IsMotion(inForce) && now - std::max(lastChangeSeconds, stopSeconds) >= StandSeconds;
    }
    std::optional<double> SupplyLeft() const
    {
        if (!supplyLeft)
            return std::nullopt;
        return static_cast<double>(*supplyLeft) - static_cast<double>(lastEvents - supplyAtEvents);
    }

    void Press(std::vector<Command>& out, DeckKey key, double now)
    {
        out.push_back({key, 0});
        inForce = key;
        keySeconds = now;
        if (key == DeckKey::Play)
            leg = Leg::Play;
    }
    void PressStop(std::vector<Command>& out, double now)
    {
        out.push_back({DeckKey::Stop, 0});
        if (IsMotion(inForce) && haveCount) {
            pendingStop = PendingStop{inForce, std::abs(Speed(now)), Position(now)};
        }
        inForce = DeckKey::Stop;
        stopSeconds = now;
        leg = Leg::Stop;
    }
    void End(Phase endPhase, std::string why)
    {
        phase = endPhase;
        message = std::move(why);
        order = Order::None;
        needStop = false;
        needWindKey = false;
    }
    void Fault(std::vector<Command>& out, double now, Phase endPhase, std::string why)
    {
        PressStop(out, now);
        End(endPhase, std::move(why));
    }

    // The coast of the last stop, once the tape stands, into the braking.
    void Learn(double now)
    {
        if (!pendingStop || !Standing(now))
            return;
        const PendingStop stop = *pendingStop;
        pendingStop.reset();
        const double coast = std::abs(static_cast<double>(lastEvents) - stop.position);
        if (IsWind(stop.from)) {
            if (stop.speed < MinLearnSpeed)
                return;
            windStopsSeen.push_back({stop.from == DeckKey::WindForward ? 0 : 1, stop.speed, coast});
            if (windStopsSeen.size() > WindStopsKept)
                windStopsSeen.pop_front();
            FitBraking();
            if (braking.stopsLearned < std::numeric_limits<int>::max())
                ++braking.stopsLearned;
        } else if (stop.from == DeckKey::Play && stop.speed >= 0.5 * PlaySpeed()) {
            const double seconds = coast / stop.speed;
            const double weight = playStops == 0 ? 1.0 : std::max(MinLearnWeight, 1.0 / (playStops + 1));
            playStopSeconds = playStops == 0 ? seconds : playStopSeconds + weight * (seconds - playStopSeconds);
            ++playStops;
        }
    }

    // The braking from the winds' stops seen: each coasts d = L v + b v^2
    // (v its speed at the key, L the lag, b = 1 / 2a for its direction's
    // deceleration a), fitted by least squares on the distance, with two
    // soft guesses that weigh as a fraction of one stop: that the lag is
    // the one this run started from, and that the brakes hold alike both
    // ways. One stop thus keeps the lag and gives both ways its braking;
    // stops at speeds far apart (a short wind's and a long one's) find
    // the lag; many stops each way find each way's braking.
    void FitBraking()
    {
        double vMax = 0;
        for (const auto& stop : windStopsSeen)
            vMax = std::max(vMax, stop.speed);
        if (!(vMax > 0))
            return;
        // Unknowns in events at vMax: L vMax, b_forward vMax^2, b_back vMax^2.
        double m[3][4] = {};
        auto add = [&m](const double (&row)[3], double value) {
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j)
                    m[i][j] += row[i] * row[j];
                m[i][3] += row[i] * value;
            }
        };
        for (const auto& stop : windStopsSeen) {
            const double x = stop.speed / vMax;
            double row[3] = {x, 0, 0};
            row[1 + stop.direction] = x * x;
            add(row, stop.coast);
        }
        add({LagGuessWeight, 0, 0}, LagGuessWeight * lagGuess * vMax);
        add({0, SameWaysWeight, -SameWaysWeight}, 0);
        if (brakingKept) {
            // Figures from earlier runs stand for a stop each way.
            add({0, 1, 0}, vMax * vMax / (2 * kept.forwardDecel));
            add({0, 0, 1}, vMax * vMax / (2 * kept.backDecel));
        }
        double p[3];
        if (!Solve(m, p))
            return;
        const double lag = p[0] / vMax;
        const double b[2] = {p[1] / (vMax * vMax), p[2] / (vMax * vMax)};
        if (!(lag >= 0 && lag <= MaxLagSeconds && b[0] > 0 && b[1] > 0))
            return;
        braking.lagSeconds = lag;
        braking.forwardDecel = std::clamp(1 / (2 * b[0]), MinDecel, MaxDecel);
        braking.backDecel = std::clamp(1 / (2 * b[1]), MinDecel, MaxDecel);
    }

    // A wind toward `windAim`. An order's first leg is its main wind;
    // a wind after any leg is a try, as an approach is.
    void StartWind(std::vector<Command>& out, int direction, double windAim, double now)
    {
        if (windsThisOrder > 0 || tries > 0)
            ++tries;
        ++windsThisOrder;
        windDirection = direction;
        aim = windAim;
        windFrom = static_cast<double>(lastEvents);
        Press(out, direction > 0 ? DeckKey::WindForward : DeckKey::WindBack, now);
        leg = Leg::Wind;
        phase = Phase::Winding;
    }

    std::string FailText(double off) const
    {
        return "could not land within " + EventsText(settings.toleranceEvents) + " of the target after " +
               std::to_string(tries) + (tries == 1 ? " try: " : " tries: ") + EventsText(Events(off)) +
               (off < 0 ? " short" : " past");
    }

    // The tape stands and the deck's pause is over: the next leg.
    void Decide(std::vector<Command>& out, double now)
    {
        const double position = static_cast<double>(lastEvents);
        const double toGo = static_cast<double>(target) - position;
        const double tolerance = static_cast<double>(settings.toleranceEvents);
        if (order == Order::PlayTo || (order == Order::Loop && loopPass)) {
            if (order == Order::Loop) {
                ++loopsDone;
                if (loopsDone >= loopTimes) {
                    landedOff = lastEvents - target;
                    End(Phase::Landed, "");
                    return;
                }
                loopPass = false;
                target = loopFrom;
                tries = 0;
                windsThisOrder = 0;
                orderSeconds = now;
                Decide(out, now);
                return;
            }
            if (toGo <= tolerance) {
                landedOff = lastEvents - target;
                End(Phase::Landed, "");
                return;
            }
            if (tries >= settings.maxTries) {
                End(Phase::Failed, FailText(-toGo));
                return;
            }
            ++tries;
            Press(out, DeckKey::Play, now);
            phase = Phase::Playing;
            return;
        }
        if (std::abs(toGo) <= tolerance) {
            landedOff = lastEvents - target;
            if (order == Order::Loop) {
                loopPass = true;
                target = loopTo;
                tries = 0;
                orderSeconds = now;
                Press(out, DeckKey::Play, now);
                phase = Phase::Playing;
                return;
            }
            if (after == After::Play) {
                Press(out, DeckKey::Play, now);
                End(Phase::Playing, "");
                leg = Leg::None;
                return;
            }
            End(Phase::Landed, "");
            return;
        }
        if (tries >= settings.maxTries) {
            End(Phase::Failed, FailText(-toGo));
            return;
        }
        const int direction = Sign(toGo);
        if (settings.profile.approach == DeckProfile::Approach::Play && !NearHead()) {
            if (toGo > 0 && toGo <= PlayApproachSeconds * PlaySpeed()) {
                ++tries;
                Press(out, DeckKey::Play, now);
                phase = Phase::Approaching;
            } else if (toGo > 0) {
                // The first wind aims at the target; a second one falls
                // short by half the back margin, as a wind past it would
                // cost a wind back and a longer play.
                const double shortBy = windsThisOrder == 0 && tries == 0 ? 0.0 : BackMargin() / 2;
                StartWind(out, 1, static_cast<double>(target) - shortBy, now);
            } else {
                // Past it: back beyond it, then play into it.
                StartWind(out, -1, static_cast<double>(target) - BackMargin(), now);
            }
            return;
        }
        const int index = direction > 0 ? 0 : 1;
        const double maxPulse = static_cast<double>(settings.profile.approachPulseMs) / 1000;
        const double minPulse = static_cast<double>(DeckProfile::MinPulseMs) / 1000;
        if (std::abs(toGo) > PulseApproachPulses * pulseGain[index] * maxPulse * maxPulse) {
            StartWind(out, direction, static_cast<double>(target), now);
            return;
        }
        if (direction != lastPulseDirection) {
            ++tries;
            lastPulseDirection = direction;
        }
        if (++pulses > PulsesPerTry * settings.maxTries) {
            End(Phase::Failed, FailText(-toGo));
            return;
        }
        // A pulse's travel grows as its time squared.
        pulseSeconds = std::clamp(std::sqrt(std::abs(toGo) / pulseGain[index]), minPulse, maxPulse);
        out.push_back({direction > 0 ? DeckKey::WindForward : DeckKey::WindBack, pulseSeconds});
        inForce = DeckKey::Stop;
        keySeconds = now;
        stopSeconds = now + pulseSeconds;
        pulseFrom = lastEvents;
        leg = Leg::Pulse;
        phase = Phase::Approaching;
    }

    // After a pulse, what it moved teaches the gain of that direction.
    void LearnPulse()
    {
        const double moved = std::abs(static_cast<double>(lastEvents - pulseFrom));
        const int index = lastPulseDirection > 0 ? 0 : 1;
        if (moved < 1) {
            // Too short to move the deck at all: longer next time.
            pulseGain[index] = std::max(MinPulseGain, pulseGain[index] / 2);
            return;
        }
        const double gain = std::max(MinPulseGain, moved / (pulseSeconds * pulseSeconds));
        // A way's first pulse replaces the guess, and stands for the other
        // way until that has one of its own: a deck's motors push alike
        // both ways far more nearly than the guess fits any deck. Later
        // pulses, counted to a whole event, are averaged in.
        if (!pulseSeen[index]) {
            pulseGain[index] = gain;
            if (!pulseSeen[1 - index])
                pulseGain[1 - index] = gain;
            pulseSeen[index] = true;
            return;
        }
        pulseGain[index] = 0.5 * pulseGain[index] + 0.5 * gain;
    }

    // A new order starts: from here if the tape stands, on with a motion
    // that already goes its way, or after a stop.
    void Begin(Order newOrder, int64_t newTarget, double now)
    {
        order = newOrder;
        target = newTarget;
        tries = 0;
        loopsDone = 0;
        loopPass = false;
        windsThisOrder = 0;
        lastPulseDirection = 0;
        pulses = 0;
        landedOff.reset();
        message.clear();
        orderSeconds = now;
        needStop = false;
        needWindKey = false;
        const double toGo = static_cast<double>(target) - Position(now);
        const double v = Speed(now);
        if (inForce == DeckKey::WindForward || inForce == DeckKey::WindBack) {
            const int direction = inForce == DeckKey::WindForward ? 1 : -1;
            if (newOrder != Order::PlayTo && toGo * direction > Coast(v, direction)) {
                windsThisOrder = 1;
                windDirection = direction;
                windFrom = Position(now);
                aim = static_cast<double>(target);
                leg = Leg::Wind;
                phase = Phase::Winding;
                return;
            }
            needStop = true;
            phase = Phase::Braking;
            return;
        }
        if (inForce == DeckKey::Play) {
            if (newOrder == Order::PlayTo || (settings.profile.approach == DeckProfile::Approach::Play && toGo > 0 &&
                                              toGo <= PlayApproachSeconds * PlaySpeed())) {
                if (newOrder != Order::PlayTo)
                    tries = 1;
                leg = Leg::Play;
                phase = newOrder == Order::PlayTo ? Phase::Playing : Phase::Approaching;
                return;
            }
            if (toGo > 0) {
                // Far ahead: from play straight into a forward wind, the
                // same way, at the next tick.
                windsThisOrder = 1;
                windDirection = 1;
                aim = static_cast<double>(target);
                leg = Leg::Wind;
                phase = Phase::Winding;
                needWindKey = true;
                return;
            }
            needStop = true;
            phase = Phase::Settling;
            return;
        }
        // Standing, braking, or moved by hand: Decide once it stands.
        if (!Standing(now) && leg != Leg::Pulse && leg != Leg::Stop)
            needStop = true;
        phase = Phase::Settling;
    }

    std::optional<std::string> RefuseTarget(int64_t newTarget, const char* what) const
    {
        if (!haveCount)
            return std::string("no count from the roller yet: the tape's place is not known");
        if (std::abs(static_cast<double>(newTarget)) > MaxEvents)
            return std::string(what) + " is out of range (" + std::to_string(newTarget) + " events)";
        if (head && newTarget < *head)
            return std::string(what) + " lies " + EventsText(*head - newTarget) +
                   " before the tape's start";
        if (const auto left = SupplyLeft()) {
            const double beyond = static_cast<double>(newTarget) - static_cast<double>(lastEvents) - *left;
            if (beyond > 0)
                return "the tape would run out " + EventsText(Events(beyond)) + " before " + what;
        }
        return std::nullopt;
    }
};

Locator::Locator(const Settings& settings) : state_(std::make_unique<State>())
{
    State& s = *state_;
    s.settings = settings;
    s.settings.toleranceEvents = std::clamp<int64_t>(settings.toleranceEvents, 0, 1000000);
    s.settings.maxTries = std::clamp(settings.maxTries, 1, 1000);
    if (!(settings.timeLimitSeconds > 0))
        s.settings.timeLimitSeconds = Settings{}.timeLimitSeconds;
    if (!(settings.silentWindSeconds > 0))
        s.settings.silentWindSeconds = Settings{}.silentWindSeconds;
    if (!(settings.playSpeed >= 0) || !std::isfinite(settings.playSpeed))
        s.settings.playSpeed = 0;
    s.settings.profile.approachPulseMs =
        std::clamp(settings.profile.approachPulseMs, DeckProfile::MinPulseMs, DeckProfile::MaxPulseMs);
    s.settings.profile.pauseAfterStopMs = std::clamp(settings.profile.pauseAfterStopMs, 0, DeckProfile::MaxPauseAfterStopMs);
    s.braking = settings.braking;
    const Braking defaults;
    if (!(s.braking.lagSeconds >= 0 && s.braking.lagSeconds <= 1))
        s.braking.lagSeconds = defaults.lagSeconds;
    if (!(s.braking.forwardDecel >= MinDecel && s.braking.forwardDecel <= MaxDecel))
        s.braking.forwardDecel = defaults.forwardDecel;
    if (!(s.braking.backDecel >= MinDecel && s.braking.backDecel <= MaxDecel))
        s.braking.backDecel = defaults.backDecel;
    s.braking.stopsLearned = std::max(0, s.braking.stopsLearned);
    s.brakingKept = s.braking.stopsLearned > 0;
    s.kept = s.braking;
    s.lagGuess = s.braking.lagSeconds;
    s.playStopSeconds = s.braking.lagSeconds + PlayFallGuessSeconds;
}

Locator::~Locator() = default;
Locator::Locator(Locator&&) noexcept = default;
Locator& Locator::operator=(Locator&&) noexcept = default;

bool Locator::GoTo(int64_t target, After after, double now)
{
    State& s = *state_;
    if (const auto refusal = s.RefuseTarget(target, "the target")) {
        s.message = *refusal;
        return false;
    }
    s.after = after;
    s.Begin(State::Order::GoTo, target, now);
    return true;
}

bool Locator::PlayTo(int64_t target, double now)
{
    State& s = *state_;
    if (const auto refusal = s.RefuseTarget(target, "the target")) {
        s.message = *refusal;
        return false;
    }
    if (target < s.lastEvents) {
        s.message = "the target is " + EventsText(s.lastEvents - target) + " behind: play goes forward only";
        return false;
    }
    if (s.inForce == DeckKey::WindBack) {
        s.message = "the tape winds back: play to a place needs it standing or going forward";
        return false;
    }
    s.Begin(State::Order::PlayTo, target, now);
    return true;
}

bool Locator::Loop(int64_t from, int64_t to, int times, double now)
{
    State& s = *state_;
    if (times < 1 || times > MaxLoopTimes) {
        s.message = "a loop runs 1 to " + std::to_string(MaxLoopTimes) + " times, not " + std::to_string(times);
        return false;
    }
    for (const auto& [place, what] : {std::pair{from, "the loop's start"}, std::pair{to, "the loop's end"}}) {
        if (const auto refusal = s.RefuseTarget(place, what)) {
            s.message = *refusal;
            return false;
        }
    }
    if (to - from <= s.settings.toleranceEvents) {
        s.message = "the loop's end must lie past its start by more than " + EventsText(s.settings.toleranceEvents);
        return false;
    }
    s.loopFrom = from;
    s.loopTo = to;
    s.loopTimes = times;
    s.after = After::Stand;
    s.Begin(State::Order::Loop, from, now);
    return true;
}

void Locator::Stop(double /*now*/) { state_->userStop = true; }

void Locator::TakeCount(double seconds, int64_t events)
{
    State& s = *state_;
    if (!std::isfinite(seconds) || std::abs(static_cast<double>(events)) > MaxEvents)
        return;
    // Lines come in order; a clock read out of step is taken as the last.
    if (s.haveCount)
        seconds = std::max(seconds, s.lastCountSeconds);
    if (!s.haveCount || events != s.lastEvents) {
        s.AddSample(seconds, static_cast<double>(events));
        s.lastChangeSeconds = seconds;
    }
    if (!s.haveCount && s.supplyLeft)
        s.supplyAtEvents = events;
    s.haveCount = true;
    s.lastEvents = events;
    s.lastCountSeconds = seconds;
}

void Locator::TakeSlip(double seconds)
{
    if (std::isfinite(seconds))
        state_->slipSeconds = seconds;
}

void Locator::TakeSupplyLeft(std::optional<int64_t> events)
{
    State& s = *state_;
    if (events && (*events < 0 || static_cast<double>(*events) > MaxEvents))
        events.reset();
    s.supplyLeft = events;
    s.supplyAtEvents = s.lastEvents;
}

void Locator::TakeTapeHead(std::optional<int64_t> events)
{
    if (events && std::abs(static_cast<double>(*events)) > MaxEvents)
        events.reset();
    state_->head = events;
}

std::vector<Locator::Command> Locator::Tick(double now)
{
    State& s = *state_;
    std::vector<Command> out;
    if (!std::isfinite(now))
        return out;
    if (now > s.lastTick)
        s.tickGap = std::min(now - s.lastTick, MaxTickGap);
    s.lastTick = now;
    if (s.userStop) {
        s.userStop = false;
        s.Fault(out, now, Phase::Stopped, "stopped");
        return out;
    }
    // A slip after the drive (playing on once landed) is the user's to judge.
    const bool driving = s.order != State::Order::None;
    if (s.slipSeconds) {
        const double at = *s.slipSeconds;
        s.slipSeconds.reset();
        if (driving) {
            s.pendingStop.reset();
            char when[32];
            std::snprintf(when, sizeof when, "%.2f", at);
            s.Fault(out, now, Phase::Stopped,
                    std::string("the roller slipped at ") + when + " s: the count may be off, stopped");
            s.pendingStop.reset();
            return out;
        }
    }
    s.Learn(now);
    if (s.order == State::Order::None)
        return out;

    if (now - s.orderSeconds > s.settings.timeLimitSeconds) {
        s.Fault(out, now, Phase::Failed,
                "gave up after " + std::to_string(Events(s.settings.timeLimitSeconds)) + " s: the time limit");
        return out;
    }
    const double v = s.Speed(now);
    const double position = s.Position(now);
    if (IsMotion(s.inForce)) {
        const double silent = now - std::max(s.lastChangeSeconds, s.keySeconds + SpinUpSeconds);
        if (silent >= s.settings.silentWindSeconds) {
            s.pendingStop.reset();
            s.Fault(out, now, Phase::Stopped,
                    IsWind(s.inForce) ? "the roller is silent while winding: a jam or a broken tape?"
                                      : "the roller is silent while playing: a jam or a broken tape?");
            s.pendingStop.reset();
            return out;
        }
        if (const auto left = s.SupplyLeft(); left && s.inForce != DeckKey::WindBack) {
            // The end is no place to trust a braking not yet learned: the
            // wind's coast is taken at half the deceleration until it is.
            const double coast = s.inForce == DeckKey::Play ? std::max(v, 0.0) * s.PlayStopSeconds()
                                 : s.braking.stopsLearned > 0 ? s.Coast(v, 1)
                                                              : 2 * s.Coast(v, 1);
            if (*left <= coast + SupplyMarginEvents + std::abs(v) * s.tickGap) {
                // A place this side of the end's margin (the end less a
                // margin shorter than a fast wind's coast, a mark near it):
                // the wind stops early, and the approach goes on from where
                // it stands, slower. Past the margin it is the end.
                if (s.inForce == DeckKey::WindForward &&
                    static_cast<double>(s.target) - position <= *left - SupplyMarginEvents) {
                    s.PressStop(out, now);
                    s.phase = Phase::Braking;
                    return out;
                }
                s.Fault(out, now, Phase::Stopped,
                        "stopped " + EventsText(Events(*left)) + " before the tape's end, as the supply reel measures it");
                return out;
            }
        }
    }
    // A wind back from beyond the start's margin stands before it: as at
    // the end, with the coast at half the braking until that is learned.
    // Targets before the start are refused, so the place lies this side of
    // it, and short winds or pulses from where the tape stands reach it.
    if (const double zone = s.head ? static_cast<double>(*s.head) + HeadMarginEvents : 0.0;
        s.head && s.inForce == DeckKey::WindBack && s.windFrom > zone) {
        const double coast = s.braking.stopsLearned > 0 ? s.Coast(v, -1) : 2 * s.Coast(v, -1);
        if (position - coast - std::abs(v) * s.tickGap <= zone) {
            s.PressStop(out, now);
            s.phase = Phase::Braking;
            return out;
        }
    }
    if (s.needStop) {
        s.needStop = false;
        s.PressStop(out, now);
        s.phase = Phase::Settling;
        return out;
    }
    if (s.needWindKey) {
        s.needWindKey = false;
        s.Press(out, DeckKey::WindForward, now);
        return out;
    }
    switch (s.leg) {
    case State::Leg::Wind: {
        s.maxWindSpeed = std::max(s.maxWindSpeed, std::abs(v));
        const double along = (s.aim - position) * s.windDirection;
        if (IsWind(s.inForce)) {
            if (s.keySeconds != s.runawayKey || s.aim != s.runawayAim) {
                s.runawayKey = s.keySeconds;
                s.runawayAim = s.aim;
                s.leastAlong = along;
            }
            s.leastAlong = std::min(s.leastAlong, along);
            if (along > s.leastAlong + RunawayEvents) {
                s.Fault(out, now, Phase::Stopped,
                        "the tape runs away from the target: the roller counts backwards (swap its A and B wires) "
                        "or the deck's wind keys are swapped");
                return out;
            }
        }
        // Stop now rather than at the next tick when that is nearer the aim.
        if (along <= s.Coast(v, s.windDirection) + std::abs(v) * s.tickGap / 2) {
            s.PressStop(out, now);
            s.phase = Phase::Braking;
        }
        return out;
    }
    case State::Leg::Play: {
        if (now - s.keySeconds > PlaySteadySeconds && v > 0 && s.settings.playSpeed <= 0)
            s.playSpeed = s.playSpeed > 0 ? 0.9 * s.playSpeed + 0.1 * v : v;
        const double toGo = static_cast<double>(s.target) - position;
        const double speed = std::max(v, 0.0);
        if (toGo <= speed * s.PlayStopSeconds() + speed * s.tickGap / 2) {
            s.PressStop(out, now);
            s.phase = s.phase == Phase::Playing ? Phase::Playing : Phase::Settling;
        }
        return out;
    }
    case State::Leg::Pulse:
        if (now >= s.stopSeconds && s.Standing(now) &&
            now >= s.stopSeconds + static_cast<double>(s.settings.profile.pauseAfterStopMs) / 1000) {
            s.LearnPulse();
            s.leg = State::Leg::None;
            s.Decide(out, now);
        }
        return out;
    case State::Leg::Stop:
    case State::Leg::None:
        if (!s.Standing(now)) {
            if (s.phase != Phase::Braking && s.phase != Phase::Playing)
                s.phase = Phase::Settling;
            return out;
        }
        if (s.phase == Phase::Braking)
            s.phase = Phase::Settling;
        if (now < s.stopSeconds + static_cast<double>(s.settings.profile.pauseAfterStopMs) / 1000)
            return out;
        s.leg = State::Leg::None;
        s.Decide(out, now);
        return out;
    }
    return out;
}

Locator::Status Locator::CurrentStatus() const
{
    const State& s = *state_;
    Status status;
    status.phase = s.phase;
    status.target = s.target;
    status.tries = s.tries;
    status.loopsDone = s.loopsDone;
    status.landedOff = s.landedOff;
    status.message = s.message;
    if (!s.haveCount)
        return status;
    const double now = std::max(s.lastTick, s.lastCountSeconds);
    const double toGo = static_cast<double>(s.target) - s.Position(now);
    status.toGo = Events(toGo);
    if (s.order == State::Order::None)
        return status;
    const double v = s.Speed(now);
    if (std::abs(toGo) < 0.5)
        status.secondsToGo = 0;
    else if (v * toGo > 0 && std::abs(v) > 1)
        status.secondsToGo = std::abs(toGo / v);
    else if (s.leg != State::Leg::Wind && toGo > 0 && toGo <= PlayApproachSeconds * s.PlaySpeed())
        status.secondsToGo = toGo / s.PlaySpeed();
    else if (s.maxWindSpeed > 0)
        status.secondsToGo = std::abs(toGo) / s.maxWindSpeed;
    return status;
}

const Locator::Braking& Locator::LearnedBraking() const { return state_->braking; }

bool Locator::Driving() const { return state_->order != State::Order::None; }

const char* PhaseName(Locator::Phase phase)
{
    switch (phase) {
    case Locator::Phase::Idle:
        return "idle";
    case Locator::Phase::Winding:
        return "winding";
    case Locator::Phase::Braking:
        return "braking";
    case Locator::Phase::Settling:
        return "settling";
    case Locator::Phase::Approaching:
        return "approaching";
    case Locator::Phase::Playing:
        return "playing";
    case Locator::Phase::Landed:
        return "landed";
    case Locator::Phase::Stopped:
        return "stopped";
    case Locator::Phase::Failed:
        return "failed";
    }
    return "idle";
}

}  // namespace reelwise

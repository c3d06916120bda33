// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <numbers>
#include <optional>
#include <vector>

#include "counter/Counter.h"
#include "tape/SupplyReel.h"

namespace reelwise::reelscript {

constexpr double Pi = std::numbers::pi;

// A pack as a deck winds it, and a board that reads its roller and its
// reel: the script of a user's actions (play, stop, wind back, a slip of
// the roller, lines without the reel's field) played event by event, each
// roller edge and each pass of the reel's magnet a line with the board's
// time, as the example firmware sends them.

// A pack wound on a hub: its pitch (tape and air, micrometres a turn) may
// be wider at the rim than at the hub, and may vary along the tape.
struct WoundPack {
    uint32_t hub;           // um across
    double rim;             // um: the pack's radius when full
    double pitch;           // um a turn at the hub
    double rimWider = 0;    // part: the pitch at the rim is pitch * (1 + rimWider)
    double along = 0;       // part: the pitch varies by this much along the tape
    double phase = 0.3;     // of a turn: where the magnet stands at the tape's outer end
};

// The pack turn by turn from its outer end: where each turn begins on the
// tape, its radius there and its pitch; the tape's angle on the reel at a
// place along it.
class PackModel {
public:
    explicit PackModel(const WoundPack& pack) : hub_(pack.hub / 2.0)
    {
        double x = 0, r = pack.rim;
        for (;;) {
            const double p = Pitch(pack, r, x);
            starts_.push_back(x);
            radii_.push_back(r);
            pitches_.push_back(p);
            if (r - p <= hub_) {
                const double part = (r - hub_) / p;  // the last turn, to the hub
                length_ = x + 2 * Pi * r * part - Pi * p * part * part;
                break;
            }
            x += 2 * Pi * r - Pi * p;
            r -= p;
        }
        for (size_t j = 0; j + 1 < starts_.size(); ++j)
            magnet_.push_back(At(static_cast<double>(j) + pack.phase));
    }
    double Length() const { return length_; }
    // The places along the tape where the magnet passes the sensor.
    const std::vector<double>& MagnetPasses() const { return magnet_; }

private:
    static double Pitch(const WoundPack& pack, double r, double x)
    {
        const double hub = pack.hub / 2.0;
        const double across = pack.rimWider * (r - hub) / (pack.rim - hub);
        // Two waves along the tape, 61 m and 17 m long, together at most
        // `along`.
        const double wave = pack.along * (0.6 * std::sin(2 * Pi * x / 61e6) + 0.4 * std::sin(2 * Pi * x / 17e6 + 1));
        return pack.pitch * (1 + across) * (1 + wave);
    }
    // The place along the tape at an angle (turns from the outer end).
    double At(double angle) const
    {
        const size_t j = static_cast<size_t>(angle);
        const double part = angle - static_cast<double>(j);
        return starts_[j] + 2 * Pi * radii_[j] * part - Pi * pitches_[j] * part * part;
    }
    double hub_;
    double length_ = 0;
    std::vector<double> starts_, radii_, pitches_, magnet_;
};

// What a user does: play or wind (a tape speed, um/s, signed: back below
// 0) for a time, stand, let the roller slip for a length of tape, or a
// board that leaves the reel's field out of its lines for a while.
struct Act {
    enum class Kind { Run, Stand, Slip, NoReelField } kind;
    double speed = 0;    // um/s
    double seconds = 0;  // for Run, Stand, NoReelField (with `speed`)
    double length = 0;   // um, for Slip (at `speed`)
};
inline Act Play(double seconds, double speed = 190500) { return {Act::Kind::Run, speed, seconds}; }
inline Act Back(double seconds, double speed = 3e6) { return {Act::Kind::Run, -speed, seconds}; }
inline Act Stand(double seconds) { return {Act::Kind::Stand, 0, seconds}; }
inline Act Slip(double length, double speed = 190500) { return {Act::Kind::Slip, speed, 0, length}; }
inline Act Unheard(double seconds, double speed = 190500) { return {Act::Kind::NoReelField, speed, seconds}; }

// A line as the reel takes it: the board's count, its time, the reel's
// turns (none where the board left them out), and the tape truly on the
// reel then (um).
struct BoardLine {
    int64_t count;
    double seconds;
    std::optional<uint32_t> turns;
    double truth;
};

struct BoardOptions {
    double startAt = 0;         // um of tape already played at the start
    bool backwards = false;     // the roller's A and B swapped
    uint32_t diameter = 37900;  // the roller, um
    // The reel's Hall switch turns on this part of a turn before the
    // magnet's middle, whichever way the magnet comes, and off as far past
    // it: a pulse on entering that zone from either side.
    double switching = 0;
    bool timed = true;  // false: the board sends no times, so no pulse is placed within its event
};

// Plays the script from the pack's outer end (or `startAt` into it), and
// hands each line to `take`.
template <class Take>
void PlayScript(const PackModel& pack, std::initializer_list<Act> script, Take take, BoardOptions options = {})
{
    const double event = EventLength(options.diameter);
    // The edges of each magnet's zone along the tape: entering it (moving
    // on across its low edge, back across its high one) is a pulse.
    struct ZoneEdge {
        double at;
        bool low;
        bool operator<(const ZoneEdge& other) const { return at < other.at; }
    };
    std::vector<ZoneEdge> zones;
    const std::vector<double>& passes = pack.MagnetPasses();
    for (size_t m = 0; m < passes.size(); ++m) {
        const double turn = m + 1 < passes.size() ? passes[m + 1] - passes[m] : passes[m] - passes[m - 1];
        zones.push_back({passes[m] - options.switching * turn, true});
        zones.push_back({passes[m] + options.switching * turn, false});
    }
    double x = options.startAt, roller = 0, now = 0;
    int64_t count = 0;
    uint32_t turns = 0;
    size_t passed = static_cast<size_t>(std::upper_bound(zones.begin(), zones.end(), ZoneEdge{x, true}) - zones.begin());
    const auto send = [&](bool reel) {
        const int64_t shown = options.backwards ? 1000 - count : 1000 + count;
        take(BoardLine{shown, std::floor(now * 1e6) / 1e6, reel ? std::optional<uint32_t>(turns) : std::nullopt,
                       pack.Length() - x});
    };
    for (const Act& act : script) {
        if (act.kind == Act::Kind::Stand) {
            now += act.seconds;
            continue;
        }
        const double v = act.speed;
        const double vr = act.kind == Act::Kind::Slip ? 0 : v;  // a slipping roller stands
        const double end = now + (act.kind == Act::Kind::Slip ? act.length / std::abs(v) : act.seconds);
        const bool reel = act.kind != Act::Kind::NoReelField;
        for (;;) {
            // The next roller edge and the next pass of the magnet.
            double edge = end + 1, pass = end + 1;
            if (vr > 0)
                edge = now + ((static_cast<double>(count) + 1) * event - roller) / vr;
            else if (vr < 0)
                edge = now + (static_cast<double>(count) * event - roller) / vr;
            if (v > 0 && passed < zones.size())
                pass = now + (zones[passed].at - x) / v;
            else if (v < 0 && passed > 0)
                pass = now + (zones[passed - 1].at - x) / v;
            const double next = std::min({edge, pass, end});
            if (x + v * (next - now) >= pack.Length() || x + v * (next - now) < 0)
                return;  // the tape's end
            roller += vr * (next - now);
            x += v * (next - now);
            now = next;
            if (next == end)
                break;
            if (next == edge) {
                count += vr > 0 ? 1 : -1;
                send(reel);
            } else {
                const bool pulse = v > 0 ? zones[passed].low : !zones[passed - 1].low;
                passed = v > 0 ? passed + 1 : passed - 1;
                if (pulse) {
                    ++turns;
                    send(reel);
                }
            }
        }
    }
}

// How a run's figures held: each Known figure against the truth.
struct Held {
    int known = 0, outside = 0;
    double worstRatio = 0;  // the largest error over the stated uncertainty
    double lastTruth = 0;
    ReelEstimate last;
    std::optional<double> firstKnown;  // s
};

// Plays a script into a supply reel, checking every figure at every line.
inline Held PlayInto(SupplyReel& reel, const WoundPack& wound, std::initializer_list<Act> script, BoardOptions options = {},
              uint32_t hubTolerance = TypedHubTolerance,
              std::function<void(const BoardLine&, const ReelEstimate&)> look = nullptr)
{
    Held held;
    const PackModel pack(wound);
    const uint32_t hub = wound.hub;
    PlayScript(
        pack, script,
        [&](const BoardLine& line) {
            if (line.turns)
                reel.Take(*line.turns, line.count, options.diameter,
                          options.timed ? std::optional<double>(line.seconds) : std::nullopt);
            const ReelEstimate e = reel.Estimate(line.count, options.diameter, hub, hubTolerance);
            if (look)
                look(line, e);
            held.last = e;
            held.lastTruth = line.truth;
            if (e.state != ReelEstimate::State::Known)
                return;
            if (!held.firstKnown)
                held.firstKnown = line.seconds;
            ++held.known;
            const double ratio = std::abs(e.remaining - line.truth) / e.remainingUncertainty;
            held.outside += ratio > 1 ? 1 : 0;
            held.worstRatio = std::max(held.worstRatio, ratio);
        },
        options);
    return held;
}


}  // namespace reelwise::reelscript

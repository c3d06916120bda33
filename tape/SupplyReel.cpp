// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "tape/SupplyReel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "counter/Counter.h"
#include "tape/PackGeometry.h"

namespace reelwise {
namespace {

constexpr double Pi = std::numbers::pi;

// The hubs of the common reels. The plastic reels' hubs vary from maker to
// maker, so their tolerance is wide; NAB's is a standard's 4.5 inches.
constexpr std::array<ReelHub, 4> Hubs{{
    {"5\" plastic reel", 45000, 3000},
    {"7\" plastic reel", 60000, 3000},
    {"10.5\" NAB metal reel", 114300, 500},
    {"10.5\" cine (DIN) metal reel", 100000, 1000},
}};

// The largest reel's turn at its rim (10.5": 133 mm), micrometres: a turn
// is never longer, so twice it without a pulse is a silent reel sensor
// before the pack is known.
constexpr double LongestTurn = 2 * Pi * 133000;
// The smallest hub's turn (a 5" reel's, 45 mm across): a pulse after less
// than half of it is a reel that turned while the roller stood.
constexpr double ShortestTurn = Pi * 45000;
// No reel holds more tape than this (a thousand kilometres, micrometres):
// a fit that says so is no pack.
constexpr double MaxRemaining = 1e15;

double Metrage(int64_t events, uint32_t diameter)
{
    return static_cast<double>(MetrageOfEvents(events, diameter));
}

}  // namespace

std::span<const ReelHub> CommonReelHubs()
{
    return Hubs;
}

uint32_t HubTolerance(uint32_t diameter)
{
    for (const ReelHub& hub : Hubs) {
        if (hub.diameter == diameter)
            return hub.tolerance;
    }
    return TypedHubTolerance;
}

void SupplyReel::Clear()
{
    pulses_.clear();
    pending_.reset();
    lastTurns_.reset();
    silent_ = false;
    direction_ = pulseDirection_ = 0;
    labelled_ = false;
    takeUp_ = false;
    fitDiameter_ = 0;
    fit_ = {};
}

void SupplyReel::NewPack()
{
    pulses_.clear();
    pending_.reset();
    silent_ = false;
    labelled_ = false;
    takeUp_ = true;
    fitDiameter_ = 0;
    fit_ = {};
}

void SupplyReel::Restart(Place at)
{
    pulses_.clear();
    pulses_.push_back({0, at, direction_ < 0 ? -1 : 1});
    lastPulse_ = at;
    lastTurn_ = 0;
    pulseDirection_ = direction_;
    labelled_ = true;
    slipping_ = false;
    lowSincePulse_ = highSincePulse_ = at.events;
    fit_ = {};
    fitDiameter_ = 0;
}

double SupplyReel::PlaceMetrage(Place at, uint32_t diameter)
{
    return Metrage(at.events, diameter) + at.fraction * EventLength(diameter);
}

double SupplyReel::PulseMetrage(const Pulse& pulse, uint32_t diameter)
{
    return PlaceMetrage(pulse.at, diameter) + pulse.shift * EventLength(diameter);
}

void SupplyReel::Take(uint32_t reelTurns, int64_t positionEvents, uint32_t diameter, std::optional<double> seconds)
{
    if (!lastTurns_) {
        // The first line is no pulse: the turns are counted from the
        // first pulse on.
        lastTurns_ = reelTurns;
        pulses_.clear();
        pending_.reset();
        lastPulse_ = Place(positionEvents);
        lowSincePulse_ = highSincePulse_ = lastLineEvents_ = positionEvents;
        edge_ = {positionEvents, seconds};
        direction_ = pulseDirection_ = 0;
        labelled_ = false;
        return;
    }
    const uint32_t pulses = reelTurns - *lastTurns_;  // the register wraps
    lastTurns_ = reelTurns;
    if (takeUp_) {
        // A new pack: its silence is timed from here.
        takeUp_ = false;
        lastPulse_ = Place(positionEvents);
        lowSincePulse_ = highSincePulse_ = positionEvents;
    }
    // A pulse waits for the roller's next count: the time between the
    // edges around it tells where in its event the pulse came.
    if (pending_ && positionEvents != pending_->events) {
        const Pending pending = *pending_;
        pending_.reset();
        TakePulse(pending.pulses, Place(pending.events, FractionAt(pending, positionEvents, seconds)), diameter);
    }
    if (positionEvents != lastLineEvents_)
        direction_ = positionEvents > lastLineEvents_ ? 1 : -1;
    lowSincePulse_ = std::min(lowSincePulse_, positionEvents);
    highSincePulse_ = std::max(highSincePulse_, positionEvents);
    if (pulses == 0) {
        // A count's line carries the time of the count's edge.
        if (positionEvents != lastLineEvents_)
            edge_ = {positionEvents, seconds};
        lastLineEvents_ = positionEvents;
        const double movedLength = std::abs(Metrage(positionEvents, diameter) - PlaceMetrage(lastPulse_, diameter));
        if (!silent_ && movedLength > 2 * TurnLength(diameter)) {
            ++faults_.reelSilent;
            silent_ = true;
        }
        return;
    }
    silent_ = false;
    if (pending_)  // two pulses on one count: the first as well as it can be
        TakePulse(pending_->pulses, Place(pending_->events), diameter);
    lastLineEvents_ = positionEvents;
    std::optional<double> edge;
    if (edge_.events == positionEvents)
        edge = edge_.seconds;
    pending_ = Pending{pulses, positionEvents, seconds, edge};
    if (!seconds || !edge) {
        pending_.reset();
        TakePulse(pulses, Place(positionEvents), diameter);
    }
}

std::optional<double> SupplyReel::FractionAt(const Pending& pending, int64_t nextEvents,
                                             std::optional<double> nextSeconds)
{
    // The count was `events` from its edge to the next one: the pulse lies
    // that part of an event on from the edge it passed, at an even speed
    // over the events between (a line may have left some out).
    if (!pending.seconds || !pending.edgeSeconds || !nextSeconds)
        return std::nullopt;
    const int64_t events = nextEvents - pending.events;
    const double span = *nextSeconds - *pending.edgeSeconds;
    if (!(span > 0) || events == 0)
        return std::nullopt;
    const double magnitude = static_cast<double>(events < 0 ? -events : events);
    const double part = std::clamp((*pending.seconds - *pending.edgeSeconds) * magnitude / span, 0.0, 1.0);
    // Forward the count's edge is at its start, back at its end.
    return events > 0 ? part : 1 - part;
}

void SupplyReel::TakePulse(uint32_t pulses, Place at, uint32_t diameter)
{
    const int direction = direction_ != 0 ? direction_ : 1;
    if (pulses_.empty()) {
        if (pulses == 1)
            Restart(at);
        return;
    }
    const double moved = PlaceMetrage(at, diameter) - PlaceMetrage(lastPulse_, diameter);
    // Whether the roller went both ways since the last pulse, or stood.
    const int64_t span = at.events - lastPulse_.events;
    const bool reversed = highSincePulse_ - lowSincePulse_ > (span < 0 ? -span : span) + 1;
    const FitResult& fit = FitPack(diameter);
    // The reel turned with the roller (nearly) standing: less than half a
    // turn since the last pulse, and not back and forth.
    const bool stood = !reversed && std::abs(moved) < (fit.ok ? TurnLength(diameter) : ShortestTurn) / 2;
    lowSincePulse_ = highSincePulse_ = at.events;
    if (pulses != 1 || !labelled_) {
        // Several pulses between two lines (lines left out, or a reel's
        // field missing from them) or a turn not known: the line is no
        // pulse's place, and which turn a later pulse is, the fit finds.
        lastPulse_ = at;
        pulseDirection_ = direction;
        if (pulses != 1) {
            labelled_ = false;
            return;
        }
        if (!fit.ok) {
            Restart(at);
            return;
        }
        // The boundary nearest: from the last fitted turn, step by step,
        // at most MaxTurnsAway (no reel holds more turns: a 10.5" reel of
        // 18 um tape some 4,000).
        int64_t k = pulses_.back().turn;
        const double x = PlaceMetrage(at, diameter);
        constexpr int MaxTurnsAway = 10000;
        for (int step = 0; step < MaxTurnsAway; ++step) {
            const double here = std::abs(x - Predicted(fit, static_cast<double>(k), direction));
            if (std::abs(x - Predicted(fit, static_cast<double>(k + 1), direction)) < here)
                ++k;
            else if (std::abs(x - Predicted(fit, static_cast<double>(k - 1), direction)) < here)
                --k;
            else
                break;
        }
        labelled_ = true;
        Fit(k, direction, at, diameter, false);
        return;
    }
    // The next boundary on while the tape moves as at the pulse before (or
    // where the way it moved then is not known); the same one passed back
    // when it moves the other way. A sensor switches on a little before
    // the magnet's middle, whichever way it comes: a reel that turned back
    // within that and on again passes the same boundary the same way, with
    // the roller back and forth and far less than half a turn on.
    const bool again = reversed && std::abs(moved) < (fit.ok ? TurnLength(diameter) : ShortestTurn) / 2;
    const int64_t k =
        (pulseDirection_ != 0 && direction != pulseDirection_) || again ? lastTurn_ : lastTurn_ + direction;
    if (!fit.ok) {
        // No pack to hold the pulse against yet: the same boundary lies
        // within an eighth of the shortest turn, the next one at least half
        // of it away (and no more than one and a half of the longest).
        const bool same = k == lastTurn_;
        const double length = std::abs(moved);
        const bool fits = same ? length < ShortestTurn / 8
                               : moved * direction > ShortestTurn / 2 && length < 1.5 * LongestTurn;
        if (!fits) {
            if (!reversed && length < ShortestTurn / 2)
                ++faults_.reelWithoutRoller;
            else
                ++faults_.offTrend;
            Restart(at);
            return;
        }
        pulseDirection_ = direction;
        Fit(k, direction, at, diameter, stood);
        return;
    }
    pulseDirection_ = direction;
    Fit(k, direction, at, diameter, stood);
}

double SupplyReel::Predicted(const FitResult& fit, double k, int way)
{
    const double u = k - fit.k0;
    return fit.x0 + fit.a + fit.b * u + fit.c * u * u + (fit.ways == 0 ? fit.d * way : 0);
}

std::optional<SupplyReel::Expected> SupplyReel::Expect(int64_t k, int way, bool timed, uint32_t diameter) const
{
    const FitResult& fit = FitPack(diameter);
    if (!fit.ok)
        return std::nullopt;
    // The pack's curvature from the whole fit, its place and turn length
    // from the last LocalTurns pulses alone: a pack's pitch wanders along
    // the tape, which a fit over hundreds of turns follows only on
    // average, while a slip moves the next pulse off the last few.
    const size_t n = std::min(pulses_.size(), LocalTurns);
    double su = 0, sy = 0, floor = 0;
    const auto y = [&](const Pulse& pulse) {
        const double u = static_cast<double>(pulse.turn) - fit.k0;
        return PulseMetrage(pulse, diameter) - fit.x0 - fit.c * u * u - (fit.ways == 0 ? fit.d * pulse.way : 0);
    };
    for (size_t i = pulses_.size() - n; i < pulses_.size(); ++i) {
        su += static_cast<double>(pulses_[i].turn) - fit.k0;
        sy += y(pulses_[i]);
        floor += pulses_[i].at.timed ? TimedScatter * TimedScatter : 1.0 / 12;
    }
    const double count = static_cast<double>(n);
    const double mu = su / count, my = sy / count;
    double suu = 0, suy = 0;
    for (size_t i = pulses_.size() - n; i < pulses_.size(); ++i) {
        const double du = static_cast<double>(pulses_[i].turn) - fit.k0 - mu;
        suu += du * du;
        suy += du * (y(pulses_[i]) - my);
    }
    const double u = static_cast<double>(k) - fit.k0;
    const double event = EventLength(diameter);
    // The pulse's own resolution: a part of an event where its time placed
    // it, anywhere in its event where not.
    const double own = (timed ? TimedScatter * TimedScatter : 1.0 / 12) * event * event;
    // A pulse the other way from every fitted one: where the sensor
    // switches that way is not known yet.
    const double switching = fit.ways != 0 && way != fit.ways ? SwitchingSpread * TurnLength(diameter) : 0;
    const double side = fit.ways == 0 ? fit.d * way : 0;
    // Too few turns apart (cueing over one boundary): the whole fit.
    if (n < 5 || !(suu >= 2 * count)) {
        const double g[4] = {1, u, u * u, fit.ways == 0 ? static_cast<double>(way) : 0};
        double spread = std::max(fit.residual * fit.residual, own);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                spread += g[i] * fit.cov[i][j] * g[j];
        return Expected{Predicted(fit, static_cast<double>(k), way), std::sqrt(spread), switching};
    }
    const double slope = suy / suu;
    double squares = 0;
    for (size_t i = pulses_.size() - n; i < pulses_.size(); ++i) {
        const double du = static_cast<double>(pulses_[i].turn) - fit.k0 - mu;
        const double r = y(pulses_[i]) - my - slope * du;
        squares += r * r;
    }
    const double variance = std::max(squares / (count - 2), floor / count * event * event);
    const double du = u - mu;
    const double spread = std::max(variance, own) + variance * (1 / count + du * du / suu);
    return Expected{fit.x0 + my + slope * du + fit.c * u * u + side, std::sqrt(spread), switching};
}

void SupplyReel::Fit(int64_t k, int way, Place at, uint32_t diameter, bool stood)
{
    if (const std::optional<Expected> expected = Expect(k, way, at.timed, diameter)) {
        const double event = EventLength(diameter);
        const double off = PlaceMetrage(at, diameter) - expected->position;
        if (std::abs(off) > std::max(4 * expected->spread, LeastSlip * event) + expected->switching) {
            // The roller lost (or gained) what the pulse is off by: the
            // turns before it move with it, so the pack stays fitted. A
            // slip over several turns (each of its pulses off) is one.
            if (!slipping_)
                ++(stood ? faults_.reelWithoutRoller : faults_.offTrend);
            slipping_ = true;
            for (Pulse& pulse : pulses_)
                pulse.shift += off / event;
        } else {
            slipping_ = false;
        }
    }
    pulses_.push_back({k, at, way});
    if (pulses_.size() > MaxTurns)
        pulses_.pop_front();
    lastPulse_ = at;
    lastTurn_ = k;
    fitDiameter_ = 0;  // found anew when next asked
}

const SupplyReel::FitResult& SupplyReel::FitPack(uint32_t diameter) const
{
    if (fitDiameter_ == diameter && diameter != 0)
        return fit_;
    fit_ = {};
    fitDiameter_ = diameter;
    const size_t n = pulses_.size();
    if (n < static_cast<size_t>(TurnsNeeded) || diameter == 0)
        return fit_;
    // About the mean turn and position, so that the sums stay small.
    double k0 = 0, x0 = 0;
    bool forward = false, back = false;
    for (const Pulse& p : pulses_) {
        k0 += static_cast<double>(p.turn);
        x0 += PulseMetrage(p, diameter);
        (p.way > 0 ? forward : back) = true;
    }
    k0 /= static_cast<double>(n);
    x0 /= static_cast<double>(n);
    // With pulses of both ways a fourth term: half what the sensor's
    // switching points lie apart, + for a pulse with the tape moving on,
    // - for one moving back.
    const int terms = forward && back ? 4 : 3;
    const auto regressors = [&](const Pulse& p, double (&g)[4]) {
        const double u = static_cast<double>(p.turn) - k0;
        g[0] = 1;
        g[1] = u;
        g[2] = u * u;
        g[3] = p.way > 0 ? 1 : -1;
    };
    double m[4][8] = {}, t[4] = {};
    for (const Pulse& p : pulses_) {
        double g[4];
        regressors(p, g);
        const double y = PulseMetrage(p, diameter) - x0;
        for (int i = 0; i < terms; ++i) {
            t[i] += g[i] * y;
            for (int j = 0; j < terms; ++j)
                m[i][j] += g[i] * g[j];
        }
    }
    // The normal equations' inverse, by Gauss-Jordan with the largest
    // pivot; a matrix that has none is no fit.
    for (int i = 0; i < terms; ++i)
        m[i][terms + i] = 1;
    for (int col = 0; col < terms; ++col) {
        int pivot = col;
        for (int r = col + 1; r < terms; ++r)
            if (std::abs(m[r][col]) > std::abs(m[pivot][col]))
                pivot = r;
        if (!(std::abs(m[pivot][col]) > 0))
            return fit_;
        if (pivot != col)
            for (int j = 0; j < 2 * terms; ++j)
                std::swap(m[pivot][j], m[col][j]);
        const double lead = m[col][col];
        for (int j = 0; j < 2 * terms; ++j)
            m[col][j] /= lead;
        for (int r = 0; r < terms; ++r) {
            if (r == col)
                continue;
            const double factor = m[r][col];
            for (int j = 0; j < 2 * terms; ++j)
                m[r][j] -= factor * m[col][j];
        }
    }
    double inv[4][4] = {}, p[4] = {};
    for (int i = 0; i < terms; ++i)
        for (int j = 0; j < terms; ++j) {
            inv[i][j] = m[i][terms + j];
            p[i] += inv[i][j] * t[j];
        }
    double squares = 0, floor = 0;
    for (const Pulse& q : pulses_) {
        double g[4];
        regressors(q, g);
        double fitted = 0;
        for (int i = 0; i < terms; ++i)
            fitted += p[i] * g[i];
        const double r = PulseMetrage(q, diameter) - x0 - fitted;
        squares += r * r;
        floor += q.at.timed ? TimedScatter * TimedScatter : 1.0 / 12;  // in events squared
    }
    // The positions' scatter is never less than their resolution, whatever
    // a few turns happen to show: a uniform event's where the pulse lies
    // somewhere in its event, a part of one where it was timed within it
    // (a disc's edges are not quite evenly spaced).
    const double event = EventLength(diameter);
    const double variance = std::max(squares / static_cast<double>(n - static_cast<size_t>(terms)),
                                     floor / static_cast<double>(n) * event * event);
    fit_.a = p[0];
    fit_.b = p[1];
    fit_.c = p[2];
    fit_.d = p[3];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            fit_.cov[i][j] = variance * inv[i][j];
    fit_.k0 = k0;
    fit_.x0 = x0;
    fit_.ways = terms == 4 ? 0 : forward ? 1 : -1;
    fit_.farthest = -std::numeric_limits<double>::infinity();
    for (const Pulse& q : pulses_)
        fit_.farthest = std::max(fit_.farthest, PulseMetrage(q, diameter) - x0);
    fit_.residual = std::sqrt(variance);
    fit_.ok = std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]) && std::isfinite(p[3]);
    return fit_;
}

double SupplyReel::TurnLength(uint32_t diameter) const
{
    const FitResult& fit = FitPack(diameter);
    if (!fit.ok || pulses_.empty())
        return LongestTurn;
    const double u = static_cast<double>(pulses_.back().turn) - fit.k0;
    const double turn = std::abs(fit.b + 2 * fit.c * u);
    return std::isfinite(turn) && turn > 0 ? turn : LongestTurn;
}

ReelEstimate SupplyReel::Estimate(int64_t positionEvents, uint32_t diameter, uint32_t hubDiameter,
                                  uint32_t hubTolerance) const
{
    ReelEstimate estimate;
    if (!Present())
        return estimate;
    estimate.turns = pulses_.empty() ? 0 : static_cast<int>(pulses_.size()) - 1;
    estimate.turnsNeeded = TurnsNeeded;
    estimate.state = ReelEstimate::State::Learning;
    const FitResult& fit = FitPack(diameter);
    if (!fit.ok)
        return estimate;
    // The remaining tape goes as one over the thickness: until that is
    // known to a tenth, the figure would be a guess. No tape is thinner
    // than 3 um or thicker than 300: a fit outside is no pack.
    const double thickness = -fit.c / Pi;
    const double thicknessUncertainty = 2 * std::sqrt(fit.cov[2][2]) / Pi;
    if (!(thicknessUncertainty <= MaxThicknessUncertainty * std::abs(thickness)))
        return estimate;
    // A pack whose turns grow as the roller counts on: the roller counts
    // the tape backwards (a supply reel only empties as the tape plays).
    if (thickness <= -3 && thickness >= -300) {
        estimate.state = ReelEstimate::State::Backwards;
        estimate.thickness = thickness;
        estimate.thicknessUncertainty = thicknessUncertainty;
        return estimate;
    }
    if (!(thickness >= 3 && thickness <= 300))
        return estimate;
    const double u = static_cast<double>(pulses_.back().turn) - fit.k0;
    const double here = PlaceMetrage(Place(positionEvents), diameter) - fit.x0;
    const double hub = hubDiameter / 2.0;
    // The tape on the reel for a fit (a, b, c): the radius at the last
    // pulse, carried to here along the spiral, r^2 falling by t/pi a
    // micrometre of tape. The c asked for lies within a tenth of the
    // fit's, so the thickness is never 0.
    const auto remaining = [&](double a, double b, double c) {
        const double t = -c / Pi;
        const double radius = (b + 2 * c * u) / (2 * Pi);
        const double atPulse = a + b * u + c * u * u;
        return TapeOnPack(SquaredRadiusAfter(radius, here - atPulse, t), hub, t);
    };
    const double ahead = remaining(fit.a, fit.b, fit.c);
    if (!(std::abs(ahead) < MaxRemaining))
        return estimate;
    // The fit's share of the uncertainty: the gradient over a, b and c
    // (by central differences) through their covariance; the hub's share
    // from its tolerance, taken as one standard deviation.
    const double p[3] = {fit.a, fit.b, fit.c};
    double gradient[3];
    for (int i = 0; i < 3; ++i) {
        const double step = std::max({std::sqrt(fit.cov[i][i]), std::abs(p[i]) * 1e-9, 1e-9}) * 1e-3;
        double plus[3] = {p[0], p[1], p[2]}, minus[3] = {p[0], p[1], p[2]};
        plus[i] += step;
        minus[i] -= step;
        gradient[i] = (remaining(plus[0], plus[1], plus[2]) - remaining(minus[0], minus[1], minus[2])) / (2 * step);
    }
    double fitVariance = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            fitVariance += gradient[i] * fit.cov[i][j] * gradient[j];
    // The tape goes as one over the thickness: a thickness a part e low
    // gives 1 / (1 - e) times the tape, more than the gradient says.
    fitVariance /= std::pow(1 - thicknessUncertainty / thickness, 2);
    const double hubShare = 2 * Pi * hub / thickness * (hubTolerance / 2.0);
    const double radius = PackRadius(ahead, hub, thickness);
    const double onReel = std::max(0.0, ahead);
    // What the fit cannot see, each a bound (two standard deviations):
    // the pack from the farthest fitted turn to the hub, which no pulse
    // has measured, may be wound to another pitch; the fitted pitch is
    // known to PitchFloor at best; the roller's scale moves the turns and
    // the pitch alike, which the hub's fixed radius turns into an error
    // that grows, as a part of the tape, towards the hub.
    const double measured = std::clamp(fit.farthest - here, 0.0, onReel);
    const double unmeasuredShare = UnmeasuredPitchDrift * (onReel - measured);
    const double floorShare = PitchFloor * onReel;
    const double rollerShare = RollerScaleError * Pi * (radius * radius + hub * hub) / thickness;
    estimate.state = ReelEstimate::State::Known;
    estimate.thickness = thickness;
    estimate.thicknessUncertainty = std::max(thicknessUncertainty, PitchFloor * thickness);
    estimate.radius = radius;
    estimate.remaining = onReel;
    estimate.remainingUncertainty =
        std::sqrt(4 * (std::max(0.0, fitVariance) + hubShare * hubShare) + unmeasuredShare * unmeasuredShare +
                  floorShare * floorShare + rollerShare * rollerShare);
    return estimate;
}

}  // namespace reelwise

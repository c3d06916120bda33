// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "tape/SupplyReel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "counter/Counter.h"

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
    fitDiameter_ = 0;
    fit_ = {};
}

void SupplyReel::Restart(Place at)
{
    pulses_.clear();
    pulses_.push_back({0, at});
    lastPulse_ = at;
    lowSincePulse_ = highSincePulse_ = at.events;
    fit_ = {};
    fitDiameter_ = 0;
}

double SupplyReel::PlaceMetrage(Place at, uint32_t diameter)
{
    return Metrage(at.events, diameter) + at.fraction * EventLength(diameter);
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
        return;
    }
    const uint32_t pulses = reelTurns - *lastTurns_;  // the register wraps
    lastTurns_ = reelTurns;
    // A pulse waits for the roller's next count: the time between the
    // edges around it tells where in its event the pulse came.
    if (pending_ && positionEvents != pending_->events) {
        const Pending pending = *pending_;
        pending_.reset();
        TakePulse(pending.pulses, Place(pending.events, FractionAt(pending, positionEvents, seconds)), diameter);
    }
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
    if (pulses_.empty()) {
        Restart(at);
        return;
    }
    const double moved = PlaceMetrage(at, diameter) - PlaceMetrage(lastPulse_, diameter);
    const FitResult& fit = FitPack(diameter);
    const double turn = fit.ok ? TurnLength(diameter) : ShortestTurn;
    if (std::abs(moved) < turn / 2) {
        ++faults_.reelWithoutRoller;
        Restart(at);
        return;
    }
    // More than one pulse between two lines, or a turn with a reversal in
    // it, measures no turn: the pack is taken up anew from here.
    const int64_t span = at.events - lastPulse_.events;
    const bool oneWay = highSincePulse_ - lowSincePulse_ <= (span < 0 ? -span : span) + 1;
    if (pulses != 1 || !oneWay) {
        Restart(at);
        return;
    }
    const int64_t k = pulses_.back().turn + (moved > 0 ? 1 : -1);
    if (fit.ok) {
        const double u = static_cast<double>(k) - fit.k0;
        const double expected = fit.x0 + fit.a + fit.b * u + fit.c * u * u;
        const double limit = std::max(4 * fit.residual, 3 * EventLength(diameter));
        if (std::abs(PlaceMetrage(at, diameter) - expected) > limit) {
            ++faults_.offTrend;
            Restart(at);
            return;
        }
    }
    pulses_.push_back({k, at});
    if (pulses_.size() > MaxTurns)
        pulses_.pop_front();
    lastPulse_ = at;
    lowSincePulse_ = highSincePulse_ = at.events;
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
    for (const Pulse& p : pulses_) {
        k0 += static_cast<double>(p.turn);
        x0 += PlaceMetrage(p.at, diameter);
    }
    k0 /= static_cast<double>(n);
    x0 /= static_cast<double>(n);
    double s[5] = {}, t[3] = {};
    for (const Pulse& p : pulses_) {
        const double u = static_cast<double>(p.turn) - k0, y = PlaceMetrage(p.at, diameter) - x0;
        double power = 1;
        for (int i = 0; i < 5; ++i) {
            s[i] += power;
            if (i < 3)
                t[i] += power * y;
            power *= u;
        }
    }
    // The normal equations' matrix and its inverse by cofactors.
    const double m[3][3] = {{s[0], s[1], s[2]}, {s[1], s[2], s[3]}, {s[2], s[3], s[4]}};
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (!(std::abs(det) > 0))
        return fit_;
    double inv[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
            inv[i][j] = (m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0]) / det;
        }
    }
    const double p[3] = {inv[0][0] * t[0] + inv[0][1] * t[1] + inv[0][2] * t[2],
                         inv[1][0] * t[0] + inv[1][1] * t[1] + inv[1][2] * t[2],
                         inv[2][0] * t[0] + inv[2][1] * t[1] + inv[2][2] * t[2]};
    double squares = 0, floor = 0;
    for (const Pulse& q : pulses_) {
        const double u = static_cast<double>(q.turn) - k0;
        const double r = PlaceMetrage(q.at, diameter) - x0 - (p[0] + p[1] * u + p[2] * u * u);
        squares += r * r;
        floor += q.at.timed ? TimedScatter * TimedScatter : 1.0 / 12;  // in events squared
    }
    // The positions' scatter is never less than their resolution, whatever
    // a few turns happen to show: a uniform event's where the pulse lies
    // somewhere in its event, a part of one where it was timed within it
    // (a disc's edges are not quite evenly spaced).
    const double event = EventLength(diameter);
    const double variance =
        std::max(squares / static_cast<double>(n - 3), floor / static_cast<double>(n) * event * event);
    fit_.a = p[0];
    fit_.b = p[1];
    fit_.c = p[2];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            fit_.cov[i][j] = variance * inv[i][j];
    fit_.k0 = k0;
    fit_.x0 = x0;
    fit_.residual = std::sqrt(variance);
    fit_.ok = std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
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
    if (!(thickness >= 3 && thickness <= 300) || !(thicknessUncertainty <= MaxThicknessUncertainty * thickness))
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
        const double squared = radius * radius - t * (here - atPulse) / Pi;
        return Pi * (squared - hub * hub) / t;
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
    const double radius = std::sqrt(std::max(0.0, hub * hub + ahead * thickness / Pi));
    estimate.state = ReelEstimate::State::Known;
    estimate.thickness = thickness;
    estimate.thicknessUncertainty = thicknessUncertainty;
    estimate.radius = radius;
    estimate.remaining = std::max(0.0, ahead);
    estimate.remainingUncertainty = 2 * std::sqrt(std::max(0.0, fitVariance) + hubShare * hubShare);
    return estimate;
}

}  // namespace reelwise

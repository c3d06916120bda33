// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "sim/Deck.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace reelwise::sim {

namespace {

// The time into a step (seconds) at which the tape has run `distance` of
// it, for a speed that goes linearly from `from` to `to` over `step`
// seconds, all in the move's own direction (so none negative).
double TimeInStep(double distance, double from, double to, double step)
{
    // A boundary right where the step starts (a roller standing on one,
    // the tape starting back from it) is passed at once; the formula
    // below would take 0 / 0 there from a standing tape.
    if (!(distance > 0))
        return 0;
    const double k = (to - from) / (2 * step);  // distance = from t + k t^2
    double t;
    if (std::abs(k) * step * step < 1e-9 * std::max(distance, 1.0))
        t = from > 0 ? distance / from : 0;
    else
        t = 2 * distance / (from + std::sqrt(std::max(0.0, from * from + 4 * k * distance)));
    return std::clamp(t, 0.0, step);
}

}  // namespace

Deck::Deck(const Settings& settings)
    : settings_(settings),
      transport_(settings.transport),
      supply_(settings.supply),
      roller_(settings.roller),
      board_(settings.board),
      meanPitch_(settings.supply.pitch * (1 + settings.supply.pitchSlopePercent / 200)),
      position_(std::clamp(settings.startPosition, 0.0, settings.supply.length))
{
    if (!(settings.takeupHubDiameter > 0))
        throw std::invalid_argument("a take-up reel needs a hub");
    if (!(settings.keyLagSeconds >= 0) || !(settings.pauseAfterStopSeconds >= 0))
        throw std::invalid_argument("a deck's key lag and pause after stop are times from 0");
    board_.Start(0);
}

void Deck::Command(TransportCommand command, double seconds)
{
    Happening happening;
    happening.kind = Happening::Kind::Command;
    happening.command = command;
    happenings_.emplace(std::max(seconds + settings_.keyLagSeconds, now_), happening);
}

void Deck::Say(std::string text, double seconds, bool thenCount)
{
    Happening happening;
    happening.kind = Happening::Kind::Say;
    happening.text = std::move(text);
    happening.thenCount = thenCount;
    happenings_.emplace(std::max(seconds, now_), happening);
}

void Deck::Slip(double tape, double seconds)
{
    Happening happening;
    happening.kind = Happening::Kind::Slip;
    happening.tape = std::max(0.0, tape);
    happenings_.emplace(std::max(seconds, now_), happening);
}

void Deck::LoseEvents(int64_t events, double seconds)
{
    Happening happening;
    happening.kind = Happening::Kind::Lose;
    happening.events = events;
    happenings_.emplace(std::max(seconds, now_), happening);
}

void Deck::Apply(const Happening& happening)
{
    switch (happening.kind) {
    case Happening::Kind::Command:
        Press(happening.command);
        break;
    case Happening::Kind::Say:
        board_.Say(now_, happening.text, happening.thenCount);
        break;
    case Happening::Kind::Slip:
        roller_.Slip(happening.tape);
        break;
    case Happening::Kind::Lose:
        board_.Lose(happening.events);
        break;
    }
}

void Deck::RunUntil(double seconds, const LineSink& sink)
{
    while (true) {
        while (!happenings_.empty() && happenings_.begin()->first <= now_) {
            Apply(happenings_.begin()->second);
            happenings_.erase(happenings_.begin());
        }
        while (auto line = board_.Arrived(now_)) {
            if (sink)
                sink(*line);
        }
        if (now_ >= seconds)
            break;
        double next = std::min(seconds, now_ + StepSeconds);
        if (!happenings_.empty())
            next = std::min(next, happenings_.begin()->first);
        Step(next);
    }
}

void Deck::Press(TransportCommand command)
{
    // The way a key runs the tape: 0 for stop and pause.
    const auto way = [](TransportCommand key) {
        switch (key) {
        case TransportCommand::Play:
        case TransportCommand::WindForward:
            return 1.0;
        case TransportCommand::WindBack:
            return -1.0;
        case TransportCommand::Stop:
        case TransportCommand::Pause:
            break;
        }
        return 0.0;
    };
    const double direction = way(command);
    // "The other way" needs a way the tape ran: a deck that has not moved
    // since it was loaded takes either wind.
    if (command == TransportCommand::Play || (direction * lastDirection_ < 0)) {
        if (now_ - lastStop_ < settings_.pauseAfterStopSeconds) {
            ignored_.push_back({now_, command, speed_});
            return;
        }
    }
    if (direction * speed_ < 0)
        reversals_.push_back({now_, command, speed_});
    if (command == TransportCommand::Stop)
        lastStop_ = now_;
    if (speed_ != 0)
        lastDirection_ = speed_ > 0 ? 1 : -1;
    transport_.Command(command);
}

double Deck::SupplyRadius() const
{
    return supply_.RadiusAt(supply_.Length() - position_);
}

double Deck::TakeupRadius() const
{
    // An even pack of the mean pitch: pi (R^2 - h^2) = x p.
    const double hub = settings_.takeupHubDiameter / 2;
    return std::sqrt(hub * hub + position_ * meanPitch_ / std::numbers::pi);
}

double Deck::ReelAngle(double x) const
{
    return supply_.Turns() - supply_.TurnsAt(supply_.Length() - x);
}

void Deck::Step(double next)
{
    const double step = next - now_;
    const double from = speed_;
    double to = transport_.Next(from, step, SupplyRadius(), TakeupRadius());
    const double x0 = position_;
    double x1 = x0 + (from + to) / 2 * step;
    if ((x1 >= supply_.Length() && from + to > 0) || (x1 <= 0 && from + to < 0)) {
        // An end of the tape: the deck stops there at once.
        x1 = std::clamp(x1, 0.0, supply_.Length());
        to = 0;
        transport_.Command(TransportCommand::Stop);
    }
    const double moved = x1 - x0;
    const double direction = moved < 0 ? -1 : 1;
    auto when = [&](double fraction) {
        return now_ + TimeInStep(std::abs(moved) * fraction, direction * from, std::max(0.0, direction * to), step);
    };

    events_.clear();
    crossings_.clear();
    roller_.Move(moved, crossings_);
    for (const Roller::Crossing& crossing : crossings_)
        events_.push_back({when(crossing.fraction), false, crossing.count});
    // The reel's magnet passes the switch at angle m + phase, either way.
    const double phase = settings_.reelPulsePhase;
    const double a0 = ReelAngle(x0), a1 = ReelAngle(x1);
    if (a1 != a0) {
        const auto m0 = static_cast<int64_t>(std::floor(a0 - phase));
        const auto m1 = static_cast<int64_t>(std::floor(a1 - phase));
        // Forward passes m0 + 1 .. m1; back passes m0 down to m1 + 1.
        for (int64_t m = std::min(m0, m1) + 1; m <= std::max(m0, m1); ++m) {
            const double fraction = (static_cast<double>(m) + phase - a0) / (a1 - a0);
            events_.push_back({when(std::clamp(fraction, 0.0, 1.0)), true, 0});
        }
    }
    std::stable_sort(events_.begin(), events_.end(),
                     [](const StepEvent& a, const StepEvent& b) { return a.seconds < b.seconds; });
    for (const StepEvent& event : events_) {
        if (event.pulse)
            board_.Pulse(event.seconds);
        else
            board_.Edge(event.seconds, event.count);
    }
    board_.Until(next);
    now_ = next;
    speed_ = to;
    position_ = x1;
}

DeckTruth Deck::Truth() const
{
    DeckTruth truth;
    truth.seconds = now_;
    truth.position = position_;
    truth.speed = speed_;
    truth.command = transport_.Commanded();
    truth.standing = speed_ == 0;
    truth.atPlaySpeed = truth.command == TransportCommand::Play && speed_ == transport_.PlaySpeed();
    truth.supplyRadius = SupplyRadius();
    truth.takeupRadius = TakeupRadius();
    truth.remaining = supply_.Length() - position_;
    truth.pitch = supply_.PitchAt(supply_.Length() - position_);
    truth.reelTurns = ReelAngle(position_);
    truth.rollerCount = roller_.Count();
    return truth;
}

}  // namespace reelwise::sim

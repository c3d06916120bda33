// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "deck/DeckDriver.h"

#include <cmath>
#include <numbers>

#include "deck/TapeDeck.h"

namespace reelwise {
namespace {

// The faults that say the tape and the roller parted: the reel turned with
// the roller standing, or a pulse off the pack's trend. A reel sensor that
// said nothing is its own fault, not the tape's.
// No tape is longer than this many events (some 6,000 km): a figure past
// it is no measure, and would not fit the count.
constexpr double MaxTapeEvents = 1e9;
constexpr double MicrometresPerMetre = 1e6;

// The tape one event of the roller is, in micrometres.
double EventMicrometres(const TapeDeck& deck)
{
    return std::numbers::pi * deck.CounterState().FDiameter / 20;
}

int64_t Slips(const TapeDeck& deck)
{
    const ReelFaults faults = deck.Reel().Faults();
    return faults.reelWithoutRoller + faults.offTrend;
}

Locator::Settings LocatorSettings(const DeckSettings& settings)
{
    Locator::Settings locator;
    locator.profile = settings.profile;
    locator.braking = settings.braking;
    locator.toleranceEvents = settings.toleranceEvents;
    return locator;
}

}  // namespace

DeckDriver::DeckDriver(const TapeDeck& deck, const DeckSettings& settings, Clock::time_point epoch)
    : deck_(deck), settings_(settings), epoch_(epoch), locator_(LocatorSettings(settings)), slipsSeen_(Slips(deck))
{
    link_.Configure(settings.profile);
    TellPlace(Seconds(epoch));
}

double DeckDriver::Seconds(Clock::time_point time) const
{
    return std::chrono::duration<double>(time - epoch_).count();
}

namespace {

// The tape left on the supply reel, in the roller's events, where the reel
// knows it.
std::optional<int64_t> SupplyLeft(const TapeDeck& deck)
{
    const ReelEstimate reel = deck.ReelRemaining();
    const double eventLength = EventMicrometres(deck);
    if (reel.state != ReelEstimate::State::Known || !(eventLength > 0) || !std::isfinite(reel.remaining) ||
        !(reel.remaining / eventLength < MaxTapeEvents))
        return std::nullopt;
    return static_cast<int64_t>(std::floor(std::max(reel.remaining, 0.0) / eventLength));
}

}  // namespace

void DeckDriver::TellPlace(double now)
{
    locator_.TakeCount(now, deck_.Marks().Here());
    // The locator stops a forward wind before the tape runs out.
    locator_.TakeSupplyLeft(SupplyLeft(deck_));
    // Where the tape starts, where the user described the tape: its length
    // typed or chosen, from the mark it starts at.
    const TapeDeck::Plan& plan = deck_.TapePlan();
    const Mark* start = plan.length > 0 ? deck_.Marks().Find(plan.startMark) : nullptr;
    locator_.TakeTapeHead(start != nullptr ? std::optional<int64_t>(start->events) : std::nullopt);
}

std::optional<int64_t> DeckDriver::EndTarget() const
{
    const double eventLength = EventMicrometres(deck_);
    std::optional<int64_t> left = SupplyLeft(deck_);
    if (!left) {
        const std::optional<RemainingTape> planned = deck_.Remaining();
        if (!planned || !(eventLength > 0))
            return std::nullopt;
        left = static_cast<int64_t>(std::floor(static_cast<double>(std::max(planned->metrage, int64_t{0})) / eventLength));
    }
    const double margin = static_cast<double>(settings_.endMarginMetres) * MicrometresPerMetre / eventLength;
    const int64_t beforeEnd = std::max(*left - static_cast<int64_t>(std::ceil(margin)), int64_t{0});
    return deck_.Marks().Here() + beforeEnd;
}

bool DeckDriver::GoToEnd(Locator::After after, Clock::time_point now)
{
    TellPlace(Seconds(now));
    if (const std::optional<int64_t> end = EndTarget())
        return GoTo(*end, after, now);
    // A reel sensor speaks only once the tape moves: wind on, and stop if
    // it says nothing within SilentReelEvents. One that counts backwards
    // tells nothing at all.
    const ReelEstimate::State reel = deck_.ReelRemaining().state;
    if (reel != ReelEstimate::State::Learning && reel != ReelEstimate::State::None) {
        endMessage_ = EndUnknown;
        return false;
    }
    const int64_t from = deck_.Marks().Here();
    if (!GoTo(from + UnmeasuredReach, after, now))
        return false;
    endUnaimed_ = after;
    endFrom_ = from;
    return true;
}

// A drive to the end aims as soon as the reel tells where the end is.
void DeckDriver::AimAtEnd(double now)
{
    if (!endUnaimed_)
        return;
    if (!locator_.Driving()) {
        // Stopped (the user, a fault): its own reason stands. Landed: on
        // the far place, which is no end.
        endUnaimed_.reset();
        if (locator_.CurrentStatus().phase == Locator::Phase::Landed)
            endMessage_ = "the supply reel told nothing within " + std::to_string(UnmeasuredReach) +
                          " events: the tape's end is not known";
        return;
    }
    const std::optional<int64_t> end = EndTarget();
    if (!end) {
        if (deck_.ReelRemaining().state == ReelEstimate::State::None &&
            deck_.Marks().Here() - endFrom_ > SilentReelEvents) {
            endUnaimed_.reset();
            endMessage_ = EndUnknown;
            locator_.Stop(now);
        }
        return;
    }
    const Locator::After after = *endUnaimed_;
    endUnaimed_.reset();
    if (!locator_.GoTo(*end, after, now))
        locator_.Stop(now);
}

bool DeckDriver::GoTo(int64_t target, Locator::After after, Clock::time_point now)
{
    TellPlace(Seconds(now));
    endMessage_.clear();
    endUnaimed_.reset();
    if (!locator_.GoTo(target, after, Seconds(now)))
        return false;
    ordered_ = true;
    return true;
}

bool DeckDriver::PlayTo(int64_t target, Clock::time_point now)
{
    TellPlace(Seconds(now));
    endMessage_.clear();
    endUnaimed_.reset();
    if (!locator_.PlayTo(target, Seconds(now)))
        return false;
    ordered_ = true;
    return true;
}

bool DeckDriver::Loop(int64_t from, int64_t to, int times, Clock::time_point now)
{
    TellPlace(Seconds(now));
    endMessage_.clear();
    endUnaimed_.reset();
    if (!locator_.Loop(from, to, times, Seconds(now)))
        return false;
    ordered_ = true;
    return true;
}

bool DeckDriver::Press(DeckKey key, Clock::time_point now)
{
    if (locator_.Driving())
        locator_.Stop(Seconds(now));
    if (!link_.Press(key, 0, Seconds(now)))
        return false;
    ordered_ = true;
    return true;
}

void DeckDriver::Stop(Clock::time_point now)
{
    if (locator_.Driving()) {
        locator_.Stop(Seconds(now));
        return;
    }
    // No order runs (a key pressed, or a deck the user started by hand):
    // the stop goes all the same.
    link_.Press(DeckKey::Stop, 0, Seconds(now));
    ordered_ = true;
}

void DeckDriver::Take(const SensorReader::Round& round, Clock::time_point now)
{
    for (const BoardAnswer& answer : round.answers)
        link_.Take(answer, Seconds(now));
    if (!round.counts.empty()) {
        const Clock::time_point arrival = round.counts.back().arrival;
        TellPlace(Seconds(arrival == Clock::time_point{} ? now : arrival));
    }
    const int64_t slips = Slips(deck_);
    if (slips > slipsSeen_)
        locator_.TakeSlip(Seconds(now));
    slipsSeen_ = slips;
}

std::string DeckDriver::Due(Clock::time_point now)
{
    const double seconds = Seconds(now);
    const DeckLink::State link = link_.CurrentState();
    // The board stopped the deck, refused, restarted or does not answer:
    // the locator's order is over (its stop goes nowhere that matters).
    if (link != DeckLink::State::Idle && link != DeckLink::State::Driving && locator_.Driving())
        locator_.Stop(seconds);
    AimAtEnd(seconds);
    for (const Locator::Command& command : locator_.Tick(seconds))
        link_.Press(command.key, command.seconds, seconds);
    EndWhenIdle(seconds);
    return link_.Due(seconds);
}

void DeckDriver::EndWhenIdle(double now)
{
    if (!ordered_ || locator_.Driving() || link_.Busy())
        return;
    // Every key of the order answered and the locator done: the board lets
    // go of the deck and stops watching the heartbeat. A deck left playing
    // (a landing that plays on) plays on: free releases the outputs only.
    link_.Free(now);
    ordered_ = false;
}

std::string DeckDriver::Farewell()
{
    if (locator_.Driving())
        locator_.Stop(0);
    ordered_ = false;
    return link_.Farewell();
}

bool DeckDriver::Driving() const
{
    return ordered_ || link_.Busy() || link_.Driving();
}

std::string DeckDriver::Message() const
{
    if (!endMessage_.empty())
        return endMessage_;
    if (!link_.Message().empty())
        return link_.Message();
    const Locator::Status status = locator_.CurrentStatus();
    if (status.phase == Locator::Phase::Stopped || status.phase == Locator::Phase::Failed)
        return status.message;
    return {};
}

DeckSettings DeckDriver::Learned() const
{
    DeckSettings learned = settings_;
    learned.braking = locator_.LearnedBraking();
    return learned;
}

}  // namespace reelwise

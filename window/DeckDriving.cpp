// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "window/DeckDriving.h"

#include <QTimer>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <iterator>
#include <utility>

#include "deck/TapeDeck.h"
#include "tape/TapeMarks.h"

namespace reelwise {
namespace {

using Clock = std::chrono::steady_clock;

// The driver's turn while it drives: its keys and the heartbeat (every
// 250 ms) leave within it.
constexpr int TurnMilliseconds = 10;
// Events() divides by this to turn a count into roller turns, then into tape length through the
// roller's circumference.
constexpr double EventsPerRollerTurn = 20;
constexpr double MicrometresPerMetre = 1e6;
constexpr double MicrometresPerMillimetre = 1e3;

// Line() calls this only for the five phases from Winding to Playing. The others are listed
// without a default, so that a compiler can warn when a new phase has no wording here; they fall
// through to the neutral words below.
const char* PhaseWord(Locator::Phase phase)
{
    switch (phase) {
    case Locator::Phase::Winding:
        return "Winding to";
    case Locator::Phase::Braking:
        return "Braking before";
    case Locator::Phase::Settling:
        return "Settling near";
    case Locator::Phase::Approaching:
        return "Approaching";
    case Locator::Phase::Playing:
        return "Playing to";
    case Locator::Phase::Idle:
    case Locator::Phase::Landed:
    case Locator::Phase::Stopped:
    case Locator::Phase::Failed:
        break;
    }
    return "Driving to";
}

// A reason as the driver words it ("stopped 30 events before ..."), as a
// sentence of the line.
std::string Sentence(std::string text)
{
    // The cast to unsigned char matters: toupper is undefined for a negative char, which a byte of
    // UTF-8 text can be.
    if (!text.empty())
        text.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
    if (!text.empty() && text.back() != '.' && text.back() != '?' && text.back() != '!')
        text += '.';
    return text;
}

}  // namespace

// A driver with default settings exists from the start, so the other methods use driver_ without a
// null check. The timer is only set up here; an accepted order or a stop starts it.
DeckDriving::DeckDriving(const TapeDeck& deck, QObject* parent)
    : QObject(parent), deck_(deck), driver_(std::make_unique<DeckDriver>(deck, DeckSettings{}))
{
    timer_ = new QTimer(this);
    timer_->setInterval(TurnMilliseconds);
    connect(timer_, &QTimer::timeout, this, &DeckDriving::Pump);
}

DeckDriving::~DeckDriving() = default;

void DeckDriving::Configure(const DeckSettings& settings)
{
    // The farewell bytes come from the old driver, so they must go out before it is replaced.
    if (Driving())
        Farewell();
    driver_ = std::make_unique<DeckDriver>(deck_, settings);
    emit Changed();
}

void DeckDriving::UseLink(SensorLink* link)
{
    if (link == link_)
        return;
    // Farewell() sends through link_, so it has to run while link_ is still the old board's; that
    // link must still exist then.
    if (Driving())
        Farewell();
    link_ = link;
    // The new board has not proved that it counts: Ready() refuses orders until a batch from it
    // says so.
    counting_ = false;
    emit Changed();
}

void DeckDriving::Take(const SensorLink::Batch& batch)
{
    counting_ = batch.state == SensorSession::State::Counting;
    // The driver gets each round even when it is not driving, so the next order starts from
    // current counts.
    driver_->Take(batch.round, Clock::now());
    // An answer to fresh counts goes out at once instead of waiting for the timer's next turn.
    if (Driving())
        Pump();
}

// Returns false in every case, so a caller can refuse and return in one statement. The reason
// stays in front of Line()'s other texts until an order is accepted or Stop() clears it.
bool DeckDriving::Refuse(std::string why)
{
    refusal_ = std::move(why);
    emit Changed();
    return false;
}

// The last step of each order. The driver has already been given the order when this runs, as the
// call is evaluated for the argument taken. A refused order leaves the target, landing and loop
// count alone, so they still describe the order before it.
bool DeckDriving::Accepted(bool taken, std::string target, int loopTimes, std::string landing)
{
    if (!taken) {
        const std::string why = driver_->Status().message.empty() ? driver_->Message() : driver_->Status().message;
        return Refuse(Sentence(why.empty() ? "the deck refused the order" : why));
    }
    refusal_.clear();
    // landing_ must be set before target is moved from on the next line, as it falls back to a
    // copy of target.
    landing_ = landing.empty() ? target : std::move(landing);
    target_ = std::move(target);
    loopTimes_ = loopTimes;
    userStopped_ = false;
    ordered_ = true;
    // Started before Pump(), which stops it again if the driver has nothing left to do.
    timer_->start();
    Pump();
    return true;
}

bool DeckDriving::GoToMark(int32_t id)
{
    const Mark* mark = deck_.Marks().Find(id);
    if (mark == nullptr)
        return Refuse("Select a mark first.");
    if (!Ready())
        return false;
    return Accepted(driver_->GoTo(mark->events, Locator::After::Stand, Clock::now()), mark->name);
}

bool DeckDriving::ReturnToZero()
{
    return GoToMark(TapeMarks::ZeroId);
}

bool DeckDriving::GoToEnd()
{
    if (!Ready())
        return false;
    return Accepted(driver_->GoToEnd(Locator::After::Stand, Clock::now()), "the tape's end");
}

bool DeckDriving::PlayToMark(int32_t id)
{
    const Mark* mark = deck_.Marks().Find(id);
    if (mark == nullptr)
        return Refuse("Select a mark first.");
    if (!Ready())
        return false;
    return Accepted(driver_->PlayTo(mark->events, Clock::now()), mark->name);
}

bool DeckDriving::GoToPlace(int64_t events, std::string name)
{
    if (!Ready())
        return false;
    return Accepted(driver_->GoTo(events, Locator::After::Stand, Clock::now()), std::move(name));
}

bool DeckDriving::PressKey(DeckKey key)
{
    if (!Ready())
        return false;
    // Indexed by the key's numeric value, so the order must follow DeckKey's; a value beyond the
    // list is named "a key".
    const char* names[] = {"Stop", "Play", "Pause", "Wind forward", "Wind back"};
    const auto index = static_cast<size_t>(key);
    return Accepted(driver_->Press(key, Clock::now()), index < std::size(names) ? names[index] : "a key");
}

bool DeckDriving::LoopFromMark(int32_t id, int times)
{
    const Mark* from = deck_.Marks().Find(id);
    if (from == nullptr)
        return Refuse("Select the mark the loop starts at first.");
    if (!Ready())
        return false;
    // The next mark along the tape: the nearest one past this one.
    const Mark* to = nullptr;
    // Looks at each mark and relies on no order in the list. With marks at 400, 100 and 250
    // events, a loop from 100 ends at 250; a mark at the same count as the start is passed over.
    for (const Mark& mark : deck_.Marks().Marks()) {
        if (mark.events > from->events && (to == nullptr || mark.events < to->events))
            to = &mark;
    }
    if (to == nullptr)
        return Refuse("No mark lies past " + from->name + " on the tape: a loop runs from a mark to the next one.");
    return Accepted(driver_->Loop(from->events, to->events, times, Clock::now()), from->name + " to " + to->name,
                    times, to->name);
}

// A board to drive: chosen, and counting (the driver knows where the tape
// is from its counts alone).
bool DeckDriving::Ready()
{
    if (link_ == nullptr)
        return Refuse("No board to drive the deck: choose the board's port in the main window's Roller sensor "
                      "menu (right-click it) first.");
    if (!counting_)
        return Refuse("The board has sent no count yet: the deck is driven once it counts.");
    return true;
}

// Unlike the orders, a stop does not go through Ready(): it needs a board but no counts, so it
// also works before the first batch.
bool DeckDriving::Stop()
{
    // A stop with no board goes nowhere; said, not pretended.
    if (link_ == nullptr) {
        Refuse("No board to stop the deck with: choose the board's port in the main window's Roller sensor "
               "menu (right-click it) first.");
        return false;
    }
    refusal_.clear();
    driver_->Stop(Clock::now());
    // Changes only the wording in Line(); target_ stays, so the line can say how far from it the
    // tape stopped.
    userStopped_ = true;
    timer_->start();
    Pump();
    return true;
}

// Ends the driving from this side: the driver's parting bytes go out at once and the timer stops,
// with no later turn to send more.
void DeckDriving::Farewell()
{
    const std::string bytes = driver_->Farewell();
    if (link_ != nullptr && !bytes.empty())
        link_->Send(bytes);
    timer_->stop();
    emit Changed();
}

void DeckDriving::Pump()
{
    const std::string bytes = driver_->Due(Clock::now());
    if (link_ != nullptr && !bytes.empty())
        link_->Send(bytes);
    // Asked after Due() and the sending, so the last bytes leave before the timer stops.
    if (!driver_->Driving())
        timer_->stop();
    emit Changed();
}

bool DeckDriving::Driving() const
{
    return driver_->Driving();
}

Locator::Phase DeckDriving::Phase() const
{
    return driver_->Status().phase;
}

DeckSettings DeckDriving::Learned() const
{
    return driver_->Learned();
}

std::string DeckDriving::Events(int64_t events) const
{
    // The sign is dropped; the caller words the direction, as Line() does with "past" and "short
    // of".
    const int64_t count = events < 0 ? -events : events;  // events are held to +-2^36: no overflow
    // With a roller of 20000 um, 100 events are 100 * pi * 20000 / 20 = 314159 um, shown as "100
    // events (314 mm)"; 1000 events pass the metre and show as "1000 events (3.14 m)".
    const double length =
        static_cast<double>(count) * std::numbers::pi * static_cast<double>(deck_.CounterState().FDiameter) /
        EventsPerRollerTurn;  // um
    char text[80];
    if (length < MicrometresPerMetre)
        std::snprintf(text, sizeof text, "%lld %s (%.0f mm)", static_cast<long long>(count),
                      count == 1 ? "event" : "events", length / MicrometresPerMillimetre);
    else
        std::snprintf(text, sizeof text, "%lld events (%.2f m)", static_cast<long long>(count),
                      length / MicrometresPerMetre);
    return text;
}

// Builds the status text afresh from the driver's status and the names kept by Accepted(). A
// refusal hides the state of a drive still under way.
std::string DeckDriving::Line() const
{
    if (!refusal_.empty())
        return refusal_;
    const Locator::Status status = driver_->Status();
    switch (status.phase) {
    case Locator::Phase::Landed: {
        std::string landed = "landed at " + landing_;
        if (status.landedOff) {
            const int64_t off = *status.landedOff;
            landed = off == 0 ? "landed on " + landing_
                              : "landed " + Events(off) + (off > 0 ? " past " : " short of ") + landing_;
        }
        // A loop says its passes first: "Played Chorus to Coda 3 times; landed on Coda."
        if (loopTimes_ > 0)
            return "Played " + target_ + " " + std::to_string(loopTimes_) + (loopTimes_ == 1 ? " time; " : " times; ") +
                   landed + ".";
        return Sentence(landed);
    }
    case Locator::Phase::Stopped:
        if (userStopped_)
            return "Stopped, as you asked: " + Events(status.toGo) + " from " + target_ + ".";
        return "Stopped: " + Sentence(driver_->Message());
    case Locator::Phase::Failed:
        return "Gave up: " + Sentence(driver_->Message());
    case Locator::Phase::Idle:
        if (!driver_->Message().empty())
            return Sentence(driver_->Message());
        // Idle with the driver still driving means that a stop is being carried out.
        return Driving() ? "Stopping the deck." : "The deck is not driven.";
    case Locator::Phase::Winding:
    case Locator::Phase::Braking:
    case Locator::Phase::Settling:
    case Locator::Phase::Approaching:
    case Locator::Phase::Playing:
        break;
    }
    // The phase still names a drive but the driver has finished: the deck was left playing past
    // its target.
    if (!Driving())
        return "Playing on from " + target_ + ".";
    std::string line = std::string(PhaseWord(status.phase)) + " " + target_ + ": " + Events(status.toGo) + " to go";
    // lround has no usable result for infinity, NaN or a huge number, so an estimate outside 0 to
    // 1e6 seconds is left out.
    if (status.secondsToGo && std::isfinite(*status.secondsToGo) && *status.secondsToGo >= 0 &&
        *status.secondsToGo < 1e6)
        line += ", about " + std::to_string(std::lround(*status.secondsToGo)) + " s";
    // loopsDone counts finished passes: with 1 of 3 done the line says "pass 2 of 3". Once all are
    // done the part is dropped, as it would say "pass 4 of 3".
    if (loopTimes_ > 0 && status.loopsDone < loopTimes_)
        line += "; pass " + std::to_string(status.loopsDone + 1) + " of " + std::to_string(loopTimes_);
    return line + ".";
}

}  // namespace reelwise

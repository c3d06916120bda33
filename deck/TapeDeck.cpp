// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "deck/TapeDeck.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "runtime/Exception.h"
#include "tape/PlanValues.h"

namespace reelwise {

TapeDeck::TapeDeck() : epoch_(Clock::now()) {}

double TapeDeck::Seconds(Clock::time_point time) const
{
    return std::chrono::duration<double>(time - epoch_).count();
}

void TapeDeck::RestoreCounter(const Counter& stored)
{
    counter_.FEvents = stored.FEvents;
    counter_.FDiameter = stored.FDiameter;
    counter_.FSpeed = stored.FSpeed;
    counter_.FStep = stored.FStep;
    Changed();
}

void TapeDeck::Recount(int mode)
{
    counter_.StepEvents(0, mode);
    Changed();
}

// In each operation below, a failure of the counter leaves before
// Changed: see the class's comment.

void TapeDeck::StepEvents(int32_t delta, int mode)
{
    marks_.Move(delta);
    counter_.StepEvents(delta, mode);
    Changed();
}

void TapeDeck::StepLarge(int direction, int mode)
{
    marks_.Move(counter_.LargeStep(direction));
    counter_.StepLarge(direction, mode);
    Changed();
}

void TapeDeck::ResetCounter()
{
    counter_.ResetCounter();
    marks_.ZeroHere();
    Changed();
}

void TapeDeck::ForceOverflow(int mode)
{
    counter_.ForceOverflow(mode);
    Changed();
}

void TapeDeck::ApplyDiameter(double millimetres, int mode)
{
    counter_.ApplyDiameter(millimetres, mode);
    Changed();
}

void TapeDeck::ApplySpeed(int index, int mode)
{
    counter_.ApplySpeed(index, mode);
    // Another speed chosen: the deck plays at it from now on.
    Tell(ForgetPlaying());
}

void TapeDeck::ApplyStep(double value)
{
    counter_.ApplyStep(value);
    Changed();
}

void TapeDeck::ApplyEvents(double value, int mode)
{
    counter_.ApplyEvents(value, mode);
    Changed();
}

void TapeDeck::ApplyMode(int mode)
{
    counter_.ApplyMode(mode);
    Changed();
}

void TapeDeck::ChooseMeterWindow(double seconds)
{
    meter_.SetWindow(seconds);
    Changed();
}

void TapeDeck::StartRun()
{
    runStart_ = marks_.Here();
    Changed();
}

void TapeDeck::TakeSensorCount(const SensorCount& count, int mode)
{
    // The tape moved also where the counter's reading failed.
    try {
        Take(count, mode);
    } catch (...) {
        Tell(NotePlaying(count));
        throw;
    }
    Tell(NotePlaying(count));
}

bool TapeDeck::NotePlaying(const SensorCount& last)
{
    // A reading is a fit over the window's counts, twenty times the cost
    // of taking a count: it is read once a second of the counts'
    // arrivals, not at each of a fast board's hundreds (a clock that went
    // back reads at once).
    const Clock::time_point arrival = last.arrival == Clock::time_point{} ? Clock::now() : last.arrival;
    if (playingNoted_ && arrival >= *playingNoted_ && arrival - *playingNoted_ < PlayingNotedEvery)
        return false;
    playingNoted_ = arrival;
    const SpeedReading reading = Speed(arrival);
    if (!reading.measured || reading.motion != TapeMotion::Playing)
        return false;
    lastPlaying_ = reading;
    // The meter's readings of one steady deck wander within their
    // uncertainty: a change within it is no new speed worth writing.
    const double beyond = std::max(PlayingEditBeyond, reading.uncertaintyPercent) / 100;
    if (playingTold_ && std::abs(reading.micrometresPerSecond - *playingTold_) <= beyond * *playingTold_)
        return false;
    playingTold_ = reading.micrometresPerSecond;
    return true;
}

bool TapeDeck::ForgetPlaying()
{
    lastPlaying_.reset();
    return std::exchange(playingTold_, std::nullopt).has_value();
}

bool TapeDeck::RestorePlaying(double micrometresPerSecond, int32_t selectedSpeed)
{
    const NominalSpeed* nominal = NominalSpeedOf(micrometresPerSecond);
    if (nominal == nullptr || selectedSpeed != counter_.FSpeed)
        return false;
    SpeedReading reading;
    reading.motion = TapeMotion::Playing;
    reading.measured = true;
    reading.micrometresPerSecond = micrometresPerSecond;
    reading.nominalSpeed = nominal->speed;
    reading.deviationPercent =
        100 * (micrometresPerSecond - nominal->micrometresPerSecond) / nominal->micrometresPerSecond;
    reading.selectedSpeed = selectedSpeed;
    lastPlaying_ = reading;
    playingTold_ = micrometresPerSecond;
    Changed();
    return true;
}

std::string TapeDeck::TakeSensorCounts(std::span<const SensorCount> counts, int mode)
{
    std::string failure;
    for (const SensorCount& count : counts) {
        try {
            Take(count, mode);
        } catch (const Exception& error) {
            if (failure.empty())
                failure = error.Message();
        }
    }
    const bool edit = !counts.empty() && NotePlaying(counts.back());
    Tell(edit);
    return failure;
}

void TapeDeck::Take(const SensorCount& count, int mode)
{
    if (count.reference)
        ClearTimeBase();
    // The tape moved whether or not the counter's reading fails.
    const auto follow = [&] {
        marks_.Move(sensor_.Moved());
        const double arrival = Seconds(count.arrival == Clock::time_point{} ? Clock::now() : count.arrival);
        const uint64_t bases = clock_.Bases();
        const std::optional<double> time = clock_.TimeOf(arrival, count.boardMicroseconds);
        // Times on two bases (the arrivals' and the board's, or the board's
        // before and after a long silence) are not on one line.
        if (clock_.Bases() != bases)
            meter_.Clear();
        // A count without its event's time moves the tape, not the fit.
        if (time)
            meter_.Add(*time, marks_.Here());
        else
            meter_.Moved(clock_.Now(arrival), marks_.Here());
        // The reel's pulses are placed by the board's own times only.
        if (count.reelTurns)
            reel_.Take(*count.reelTurns, marks_.Here(), counter_.FDiameter,
                       count.boardMicroseconds ? time : std::nullopt);
    };
    try {
        sensor_.Take(count, counter_, mode);
    } catch (...) {
        follow();
        throw;
    }
    follow();
}

void TapeDeck::RestartSensor()
{
    sensor_.Restart();
    ClearTimeBase();
    Changed();
}

void TapeDeck::ClearTimeBase()
{
    clock_.Restart();
    meter_.Clear();
    reel_.Clear();
}

uint32_t TapeDeck::HubToleranceNow() const
{
    return plan_.hubTyped ? TypedHubTolerance : HubTolerance(plan_.hubDiameter);
}

ReelEstimate TapeDeck::ReelRemaining() const
{
    return reel_.Estimate(marks_.Here(), counter_.FDiameter, plan_.hubDiameter, HubToleranceNow());
}

SpeedReading TapeDeck::Speed(Clock::time_point now) const
{
    return meter_.Read(clock_.Now(Seconds(now)), counter_.FDiameter, counter_.FSpeed, clock_.Rate());
}

SpeedHistory TapeDeck::SpeedOverWindow(Clock::time_point now) const
{
    return meter_.History(clock_.Now(Seconds(now)), counter_.FDiameter, counter_.FSpeed, clock_.Rate());
}

std::optional<RemainingTape> TapeDeck::Remaining() const
{
    if (plan_.length <= 0)
        return std::nullopt;
    const Mark* startMark = marks_.Find(plan_.startMark);
    const int64_t start = (startMark != nullptr ? *startMark : marks_.Marks().front()).events;
    return reelwise::Remaining(plan_.length, start, marks_.Here(), counter_.FDiameter, counter_.FSpeed,
                               plan_.recordingTenths);
}

std::optional<int32_t> TapeDeck::ReadingAt(int64_t events, int mode) const
{
    const int64_t delta = events - marks_.Here();
    if (delta > SensorCounter::LargestMovement || delta < -SensorCounter::LargestMovement)
        return std::nullopt;
    // The display the steps from here to there would leave, as the sensor
    // would make them.
    Counter there = counter_;
    try {
        SensorCounter::StepBy(there, delta, SensorCounter::StepFor(there, mode), mode);
    } catch (const Exception&) {
        return std::nullopt;
    }
    return there.FReading;
}

std::optional<int64_t> TapeDeck::RunEvents() const
{
    if (!runStart_)
        return std::nullopt;
    return marks_.Here() - *runStart_;
}

std::optional<int32_t> TapeDeck::AddMark()
{
    const std::optional<int32_t> id = marks_.Add();
    if (id)
        Edited();
    return id;
}

bool TapeDeck::RenameMark(int32_t id, const std::string& name)
{
    if (!marks_.Rename(id, name))
        return false;
    Edited();
    return true;
}

bool TapeDeck::DeleteMark(int32_t id)
{
    if (!marks_.Remove(id))
        return false;
    if (plan_.startMark == id)
        plan_.startMark = TapeMarks::ZeroId;
    Edited();
    return true;
}

void TapeDeck::NewTape()
{
    // The new reel's pack is measured anew, and its first pulse is no
    // slip of the old one.
    marks_.NewTape();
    ForgetPlaying();
    reel_.NewPack();
    reel_.ResetFaults();
    plan_.startMark = TapeMarks::ZeroId;
    Edited();
}

void TapeDeck::ResetReelFaults()
{
    reel_.ResetFaults();
    Changed();
}

bool TapeDeck::Takes(const Plan& plan) const
{
    return (plan.length == 0 || IsTapeLength(plan.length)) && marks_.Find(plan.startMark) != nullptr &&
           (!plan.recordingTenths || IsRecording(*plan.recordingTenths)) && IsHub(plan.hubDiameter);
}

bool TapeDeck::ChoosePlan(const Plan& plan)
{
    if (!Takes(plan))
        return false;
    // The file is written at each edit: the same plan chosen again is none.
    if (plan != plan_) {
        plan_ = plan;
        Edited();
    }
    return true;
}

bool TapeDeck::ChooseLength(int64_t micrometres)
{
    Plan plan = plan_;
    plan.length = micrometres;
    return ChoosePlan(plan);
}

bool TapeDeck::ChooseStart(int32_t markId)
{
    Plan plan = plan_;
    plan.startMark = markId;
    return ChoosePlan(plan);
}

bool TapeDeck::ChooseRecording(std::optional<int64_t> tenths)
{
    Plan plan = plan_;
    plan.recordingTenths = tenths;
    return ChoosePlan(plan);
}

bool TapeDeck::ChooseHub(uint32_t diameter, bool typed)
{
    Plan plan = plan_;
    plan.hubDiameter = diameter;
    plan.hubTyped = typed;
    return ChoosePlan(plan);
}

void TapeDeck::RestoreTape(int64_t here, std::vector<Mark> marks, const Plan& plan)
{
    marks_.Restore(here, std::move(marks));
    plan_ = Plan{};
    if (IsTapeLength(plan.length))
        plan_.length = plan.length;
    if (marks_.Find(plan.startMark) != nullptr)
        plan_.startMark = plan.startMark;
    if (plan.recordingTenths && IsRecording(*plan.recordingTenths))
        plan_.recordingTenths = plan.recordingTenths;
    if (IsHub(plan.hubDiameter)) {
        plan_.hubDiameter = plan.hubDiameter;
        plan_.hubTyped = plan.hubTyped;
    }
    Changed();
}

int TapeDeck::Watch(Watcher watcher)
{
    watchers_.emplace(nextWatcher_, Watching{std::move(watcher), false});
    return nextWatcher_++;
}

int TapeDeck::WatchEdits(Watcher watcher)
{
    watchers_.emplace(nextWatcher_, Watching{std::move(watcher), true});
    return nextWatcher_++;
}

void TapeDeck::Unwatch(int id)
{
    watchers_.erase(id);
}

void TapeDeck::Changed()
{
    Tell(false);
}

void TapeDeck::Edited()
{
    Tell(true);
}

void TapeDeck::Tell(bool edit)
{
    // A copy: a watcher may stop watching while it is told.
    const std::map<int, Watching> watchers = watchers_;
    for (const auto& [id, watching] : watchers) {
        if (edit || !watching.editsOnly)
            watching.watcher();
    }
}

}  // namespace reelwise

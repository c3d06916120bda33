// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "deck/TapeDeck.h"

#include <utility>
#include <vector>

#include "counter/CounterMath.h"

namespace reelwise {

TapeDeck::TapeDeck() : epoch_(Clock::now()) {}

double TapeDeck::Seconds(Clock::time_point time) const
{
    return std::chrono::duration<double>(time - epoch_).count();
}

void TapeDeck::StepEvents(int32_t delta, int mode)
{
    marks_.Move(delta);
    counter_.StepEvents(delta, mode);
}

void TapeDeck::StepLarge(int direction, int mode)
{
    // The events the counter's large step adds, as it forms them.
    marks_.Move(direction > 0 ? counter_.FStep : NegateWrap32(counter_.FStep));
    counter_.StepLarge(direction, mode);
}

void TapeDeck::ResetCounter()
{
    counter_.ResetCounter();
    marks_.ZeroHere();
}

void TapeDeck::TakeSensorCount(const SensorCount& count, int mode)
{
    if (count.reference) {
        clock_.Restart();
        meter_.Clear();
        reel_.Clear();
    }
    // The tape moved whether or not the counter's reading fails.
    const auto follow = [&] {
        marks_.Move(sensor_.Moved());
        const double arrival = Seconds(count.arrival == Clock::time_point{} ? Clock::now() : count.arrival);
        const double time = clock_.TimeOf(arrival, count.boardMicroseconds);
        meter_.Add(time, marks_.Here());
        // The reel's pulses are placed by the board's own times only.
        if (count.reelTurns)
            reel_.Take(*count.reelTurns, marks_.Here(), counter_.FDiameter,
                       count.boardMicroseconds ? std::optional<double>(time) : std::nullopt);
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
    clock_.Restart();
    meter_.Clear();
    reel_.Clear();
}

void TapeDeck::NewTape()
{
    marks_.NewTape();
    reel_.NewPack();
    reel_.ResetFaults();
}

ReelEstimate TapeDeck::ReelRemaining() const
{
    return reel_.Estimate(marks_.Here(), counter_.FDiameter, plan_.hubDiameter, HubTolerance(plan_.hubDiameter));
}

SpeedReading TapeDeck::Speed(Clock::time_point now) const
{
    return meter_.Read(clock_.Now(Seconds(now)), counter_.FDiameter, counter_.FSpeed);
}

std::optional<RemainingTape> TapeDeck::Remaining() const
{
    if (plan_.length <= 0)
        return std::nullopt;
    const std::vector<Mark>& marks = marks_.Marks();
    const int64_t start = marks[plan_.startMark < marks.size() ? plan_.startMark : 0].events;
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

int TapeDeck::Watch(Watcher watcher)
{
    watchers_.emplace(nextWatcher_, std::move(watcher));
    return nextWatcher_++;
}

void TapeDeck::Unwatch(int id)
{
    watchers_.erase(id);
}

void TapeDeck::Changed()
{
    // A copy: a watcher may stop watching while it is told.
    const std::map<int, Watcher> watchers = watchers_;
    for (const auto& [id, watcher] : watchers)
        watcher();
}

}  // namespace reelwise

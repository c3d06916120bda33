// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "tape/SpeedMeter.h"

#include <algorithm>
#include <cmath>

#include "counter/Counter.h"

namespace reelwise {
namespace {

TapeMotion MotionOf(double micrometresPerSecond)
{
    if (micrometresPerSecond < 0)
        return TapeMotion::WindingBack;
    return NominalSpeedOf(micrometresPerSecond) ? TapeMotion::Playing : TapeMotion::WindingForward;
}

}  // namespace

const NominalSpeed* NominalSpeedOf(double micrometresPerSecond)
{
    for (const NominalSpeed& nominal : NominalSpeedTable) {
        const double speed = nominal.micrometresPerSecond;
        if (std::abs(micrometresPerSecond - speed) <= SpeedMeter::PlayingBand * speed)
            return &nominal;
    }
    return nullptr;
}

const NominalSpeed* NominalSpeedNamed(int32_t speed)
{
    for (const NominalSpeed& nominal : NominalSpeedTable) {
        if (nominal.speed == speed)
            return &nominal;
    }
    return nullptr;
}

SpeedMeter::SpeedMeter(double windowSeconds)
{
    SetWindow(windowSeconds);
}

void SpeedMeter::SetWindow(double seconds)
{
    // NaN is no window: the default's.
    window_ = std::isnan(seconds) ? 10 : std::clamp(seconds, ShortestWindow, LongestWindow);
}

void SpeedMeter::Clear()
{
    samples_.clear();
    lastEvents_.reset();
    direction_ = 0;
    // Positions or times that are not comparable with the new ones: the
    // graph begins anew too.
    trace_.clear();
    restarts_.clear();
    ++run_;
}

void SpeedMeter::Follow(double seconds, int64_t events)
{
    if (!lastEvents_) {
        lastChange_ = seconds;
    } else if (events != *lastEvents_) {
        const int direction = events > *lastEvents_ ? 1 : -1;
        // A standstill or a turn ends the run: its counts leave the fit.
        if (seconds - lastChange_ >= StandingAfter || (direction_ != 0 && direction != direction_)) {
            samples_.clear();
            ++run_;
            restarts_.push_back(seconds);
            if (restarts_.size() > KeptRestarts)
                restarts_.pop_front();
        }
        direction_ = direction;
        // A count without its event's time is placed at its arrival, later
        // than its event: a timed count after it may come before it.
        lastChange_ = std::max(lastChange_, seconds);
    }
    lastEvents_ = events;
}

void SpeedMeter::Moved(double seconds, int64_t events)
{
    if (!std::isfinite(seconds))
        return;
    Follow(seconds, std::clamp(events, -MaxEvents, MaxEvents));
}

void SpeedMeter::Add(double seconds, int64_t events)
{
    if (!std::isfinite(seconds))
        return;
    // The tape's positions are within 2^36 events: their differences and
    // metrages stay exact.
    events = std::clamp(events, -MaxEvents, MaxEvents);
    if (!samples_.empty() && seconds < samples_.back().seconds)
        Clear();
    Follow(seconds, events);
    if (samples_.empty())
        origin_ = events;
    // The newest sample replaces the one before it while that one is
    // closer than the spacing to the one before it in turn.
    const double spacing = window_ / SamplesPerWindow;
    const size_t n = samples_.size();
    if (n >= 2 && samples_.back().seconds - samples_[n - 2].seconds < spacing)
        samples_.back() = {seconds, events, 0, false};
    else
        samples_.push_back({seconds, events, 0, false});
    Trace(seconds, events);
    Forget(seconds);
}

void SpeedMeter::Trace(double seconds, int64_t events)
{
    // As the fit's counts, about HistoryPoints over the window; the last
    // count of a run stays, where the next run's speed begins anew.
    const double spacing = window_ / HistoryPoints;
    const size_t n = trace_.size();
    if (n >= 2 && trace_[n - 2].run == run_ && trace_.back().run == run_ &&
        trace_.back().seconds - trace_[n - 2].seconds < spacing)
        trace_.back() = {seconds, events, run_};
    else
        trace_.push_back({seconds, events, run_});
    if (trace_.size() > MaxHistoryCounts)
        trace_.pop_front();
}

void SpeedMeter::Forget(double now)
{
    while (!samples_.empty() && samples_.front().seconds < now - window_)
        samples_.pop_front();
    while (!trace_.empty() && trace_.front().seconds < now - window_)
        trace_.pop_front();
    while (!restarts_.empty() && restarts_.front() < now - window_)
        restarts_.pop_front();
}

void SpeedMeter::KnowMetrages(uint32_t diameter) const
{
    const bool all = diameter != metrageDiameter_;
    metrageDiameter_ = diameter;
    // New samples are at the back: the known ones end the search.
    for (auto s = samples_.rbegin(); s != samples_.rend() && (all || !s->known); ++s) {
        // Both within 2^36 of zero: the difference keeps the metrage exact.
        s->metrage = static_cast<double>(MetrageOfEvents(s->events - origin_, diameter));
        s->known = true;
    }
}

std::deque<SpeedMeter::Sample>::const_iterator SpeedMeter::FirstInWindow(double now) const
{
    return std::find_if(samples_.begin(), samples_.end(), [&](const Sample& s) { return s.seconds >= now - window_; });
}

SpeedReading SpeedMeter::Read(double now, uint32_t diameter, int32_t selectedSpeed, const ClockRate& rate) const
{
    SpeedReading reading;
    reading.selectedSpeed = selectedSpeed;
    reading.clock = rate.source;
    if (!lastEvents_)
        return reading;
    if (now - lastChange_ >= StandingAfter) {
        reading.motion = TapeMotion::Standing;
        reading.measured = true;
        return reading;
    }
    if (samples_.empty())
        return reading;
    // The fit over the window, times and metrages from the first sample in
    // it: the sums stay small and exact enough in doubles.
    const auto first = FirstInWindow(now);
    const auto count = std::distance(first, samples_.end());
    reading.samples = static_cast<int>(count);
    if (count == 0)
        return reading;
    reading.events = samples_.back().events - first->events;
    if (count < MinSamples || std::abs(reading.events) < MinEvents || diameter == 0)
        return reading;
    KnowMetrages(diameter);
    const double t0 = first->seconds;
    const double x0 = first->metrage;
    double sumT = 0, sumX = 0;
    for (auto s = first; s != samples_.end(); ++s) {
        sumT += s->seconds - t0;
        sumX += s->metrage - x0;
    }
    const double n = static_cast<double>(count);
    const double meanT = sumT / n, meanX = sumX / n;
    double stt = 0, stx = 0;
    for (auto s = first; s != samples_.end(); ++s) {
        const double dt = s->seconds - t0 - meanT;
        stt += dt * dt;
        stx += dt * (s->metrage - x0 - meanX);
    }
    if (stt <= 0)
        return reading;
    const double slope = stx / stt;
    double residuals = 0;
    for (auto s = first; s != samples_.end(); ++s) {
        const double fitted = meanX + slope * (s->seconds - t0 - meanT);
        const double r = s->metrage - x0 - fitted;
        residuals += r * r;
    }
    const double standardError = std::sqrt(residuals / (n - 2) / stt);
    const double span = samples_.back().seconds - t0;
    const double eventLength = EventLength(diameter);
    const double speed = std::abs(slope);
    // A ratio out of reason is no clock's: the rate's own bounds hold it.
    if (speed == 0 || span <= 0 || !(rate.ratio > 0.5 && rate.ratio < 2))
        return reading;
    const double quantisation = eventLength / (span * speed);
    const double jitter = 2 * standardError / speed;
    const double clock = rate.uncertainty / rate.ratio;
    // Micrometres a clock second over true seconds a clock second.
    const double trueSlope = slope / rate.ratio;
    reading.measured = true;
    reading.micrometresPerSecond = trueSlope;
    reading.uncertaintyPercent = 100 * std::sqrt(quantisation * quantisation + jitter * jitter + clock * clock);
    reading.motion = MotionOf(trueSlope);
    if (const NominalSpeed* nominal = NominalSpeedOf(trueSlope); nominal && reading.motion == TapeMotion::Playing) {
        reading.nominalSpeed = nominal->speed;
        reading.deviationPercent = 100 * (trueSlope - nominal->micrometresPerSecond) / nominal->micrometresPerSecond;
    }
    return reading;
}

SpeedHistory SpeedMeter::History(double now, uint32_t diameter, int32_t selectedSpeed, const ClockRate& rate) const
{
    SpeedHistory history;
    history.from = now - window_;
    history.to = now;
    history.reading = Read(now, diameter, selectedSpeed, rate);
    const SpeedReading& reading = history.reading;
    if (reading.measured && reading.motion != TapeMotion::Standing && !samples_.empty()) {
        history.fitFrom = FirstInWindow(now)->seconds;
        history.fitTo = samples_.back().seconds;
    }
    if (const NominalSpeed* nominal = NominalSpeedNamed(reading.nominalSpeed))
        history.nominalMicrometresPerSecond = nominal->micrometresPerSecond;
    for (const double restart : restarts_) {
        if (restart >= history.from && restart <= now)
            history.restarts.push_back(restart);
    }
    // A ratio out of reason is no clock's, as in Read: the speeds by the
    // counts' own seconds.
    const double ratio = rate.ratio > 0.5 && rate.ratio < 2 ? rate.ratio : 1;
    const double eventLength = diameter == 0 ? 0 : EventLength(diameter);
    const double span = std::max(window_ / SpansPerWindow, ShortestPointSpan);
    // Each kept count with the latest one of its run at least `span`
    // before it: a speed over both, placed between them. Counts are timed
    // at their events, so a steady tape's speed over any two is exact.
    size_t begin = 0;  // the earliest count of the current run within the window
    size_t j = 0;      // the candidate: the latest count at least `span` before i
    bool newRun = true;
    for (size_t i = 0; i < trace_.size(); ++i) {
        const Traced& end = trace_[i];
        if (end.seconds < history.from || end.seconds > now)
            continue;
        if (i == 0 || trace_[begin].run != end.run || trace_[begin].seconds < history.from) {
            begin = i;
            j = i;
            newRun = true;
        }
        while (j + 1 < i && end.seconds - trace_[j + 1].seconds >= span)
            ++j;
        const Traced& start = trace_[j];
        const double dt = end.seconds - start.seconds;
        if (j == i || dt < span || eventLength == 0)
            continue;
        // Both within 2^36 events: the difference is exact in a double.
        const double micrometres = static_cast<double>(end.events - start.events) * eventLength;
        history.points.push_back({(start.seconds + end.seconds) / 2, micrometres / dt / ratio, newRun});
        newRun = false;
    }
    return history;
}

}  // namespace reelwise

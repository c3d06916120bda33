// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "counter/Counter.h"
#include "sensor/SensorCounter.h"
#include "tape/RunCalibration.h"
#include "tape/SensorClock.h"
#include "tape/SpeedMeter.h"
#include "tape/SupplyReel.h"
#include "tape/TapeLength.h"
#include "tape/TapeMarks.h"

namespace reelwise {

// The deck's state: the counter, the roller sensor's reference, and the
// tape beside them (its position, marks, length and speed). The windows
// ask it to act and watch it: after each change, every watcher is told
// once (Changed), and each reads what it shows.
//
// What moves the tape moves the counter and the tape's position alike: a
// step (the step buttons) and a count of the roller sensor. What moves only
// the display (a typed count, Ovf, a new diameter, speed or mode) acts on
// the counter alone and moves no mark. Reset sets the zero mark where the
// tape is.
class TapeDeck {
public:
    using Watcher = std::function<void()>;
    using Clock = std::chrono::steady_clock;

    TapeDeck();
    TapeDeck(const TapeDeck&) = delete;
    TapeDeck& operator=(const TapeDeck&) = delete;

    Counter& CounterState() { return counter_; }
    const Counter& CounterState() const { return counter_; }

    // A step of the tape: the counter's step and the tape moved alike.
    // The tape moves also when the counter's step fails at its reading (a
    // speed of 0), as the count did.
    void StepEvents(int32_t delta, int mode);
    void StepLarge(int direction, int mode);
    // The counter reset, and the zero mark set where the tape is.
    void ResetCounter();

    // What moves the display and not the tape: the counter's own
    // operations, as the main window's fields and buttons ask for them.
    void ForceOverflow(int mode) { counter_.ForceOverflow(mode); }
    void ApplyDiameter(double millimetres, int mode) { counter_.ApplyDiameter(millimetres, mode); }
    void ApplySpeed(int index, int mode) { counter_.ApplySpeed(index, mode); }
    void ApplyStep(double value) { counter_.ApplyStep(value); }
    void ApplyEvents(double value, int mode) { counter_.ApplyEvents(value, mode); }
    void ApplyMode(int mode) { counter_.ApplyMode(mode); }

    // A roller sensor's count, as the counter takes it (it may throw as
    // the counter's step does), timed for the meter.
    void TakeSensorCount(const SensorCount& count, int mode);
    // A new sensor or none: its next count is a reference.
    void RestartSensor();

    TapeMarks& Marks() { return marks_; }
    const TapeMarks& Marks() const { return marks_; }
    SpeedMeter& Meter() { return meter_; }
    // The meter's figure now, for the counter's roller and speed.
    SpeedReading Speed(Clock::time_point now = Clock::now()) const;

    // The tape's length (micrometres, 0: not given), its start (a mark's
    // index) and a recording to fit (tenths, none: not asked).
    // With a reel sensor, the supply reel's hub (micrometres across).
    struct Plan {
        int64_t length = 0;
        size_t startMark = 0;
        std::optional<int64_t> recordingTenths;
        uint32_t hubDiameter = DefaultHubDiameter;
    };
    Plan& TapePlan() { return plan_; }
    const Plan& TapePlan() const { return plan_; }
    // What remains of the tape as planned; none without a length.
    std::optional<RemainingTape> Remaining() const;
    // What the supply reel tells, where a board sends its turns.
    const SupplyReel& Reel() const { return reel_; }
    ReelEstimate ReelRemaining() const;
    // A new tape on the deck: its marks cleared (the zero mark here), its
    // supply reel measured anew from the next pulse, and the reel's fault
    // counts back to none, since the old reel's slips are not the new one's.
    void NewTape();
    // The reel's fault counts back to none; the pack stays measured.
    void ResetReelFaults() { reel_.ResetFaults(); }

    // The counter's reading where the tape is at `events`, in a mode: the
    // counter stepped there from here by its own rules, wrap included; none
    // beyond 2^31 events away or where the counter fails (a speed of 0).
    std::optional<int32_t> ReadingAt(int64_t events, int mode) const;

    // A run measured for calibration: its start here, then its events to
    // the tape's place now.
    void StartRun() { runStart_ = marks_.Here(); }
    std::optional<int64_t> RunEvents() const;

    // Watching: a watcher is told after every change until it stops.
    int Watch(Watcher watcher);
    void Unwatch(int id);
    void Changed();

private:
    double Seconds(Clock::time_point time) const;

    Counter counter_;
    SensorCounter sensor_;
    SensorClock clock_;
    SpeedMeter meter_;
    SupplyReel reel_;
    TapeMarks marks_;
    Plan plan_;
    std::optional<int64_t> runStart_;
    Clock::time_point epoch_;
    std::map<int, Watcher> watchers_;
    int nextWatcher_ = 0;
};

}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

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
// only read it; every change is one of the methods below, named for what
// the user does, and ends in one notice to every watcher (Changed), after
// which each reads what it shows.
//
// What moves the tape moves the counter and the tape's position alike: a
// step (the step buttons) and a count of the roller sensor. What moves only
// the display (a typed count, Ovf, a new diameter, speed or mode) acts on
// the counter alone and moves no mark. Reset sets the zero mark where the
// tape is.
//
// The counter's failure (a speed of 0 reaching the reading, a roller of 0
// turning a metrage back into events) passes on to the caller, with what
// the operation had stored before it. A button's or a field's operation
// that fails tells no one: the main window's handler ends there too, before
// its fields show anything, and both windows show the state at the next
// change. A sensor's count that fails is told, as the main window shows
// the counts of a round whether or not one failed.
class TapeDeck {
public:
    using Watcher = std::function<void()>;
    using Clock = std::chrono::steady_clock;

    TapeDeck();
    TapeDeck(const TapeDeck&) = delete;
    TapeDeck& operator=(const TapeDeck&) = delete;

    const Counter& CounterState() const { return counter_; }

    // The counter's own figures as the settings file keeps them, or as the
    // command line starts them: the count, the roller, the speed and the
    // large step, taken as they are (a speed of 0 too: it fails at the
    // first reading, not here). The metrage and the reading stay until
    // Recount, since the main window's fields take the figures first and
    // adjust them by their own range. The tape does not move.
    void RestoreCounter(const Counter& stored);
    // The metrage, its wrap at the mode's limits and the reading worked out
    // anew from the count, as a step of no events does; the tape does not
    // move.
    void Recount(int mode);

    // A step of the tape: the counter's step and the tape moved alike.
    // The tape moves also when the counter's step fails at its reading (a
    // speed of 0), as the count did.
    void StepEvents(int32_t delta, int mode);
    void StepLarge(int direction, int mode);
    // The counter reset, and the zero mark set where the tape is.
    void ResetCounter();

    // What moves the display and not the tape: the counter's own
    // operations, as the main window's fields and buttons ask for them.
    void ForceOverflow(int mode);
    void ApplyDiameter(double millimetres, int mode);
    void ApplySpeed(int index, int mode);
    void ApplyStep(double value);
    void ApplyEvents(double value, int mode);
    void ApplyMode(int mode);

    // A roller sensor's count, as the counter takes it (it may throw as
    // the counter's step does), timed for the meter.
    void TakeSensorCount(const SensorCount& count, int mode);
    // The counts of a sensor's round, each taken as TakeSensorCount takes
    // it: one that fails stops none after it, so that no count is lost and
    // none taken twice. Told once for the round. The first failure's
    // message, empty where every count was taken.
    std::string TakeSensorCounts(std::span<const SensorCount> counts, int mode);
    // A new sensor or none: its next count is a reference, and the speed
    // and the supply reel are measured anew.
    void RestartSensor();

    const TapeMarks& Marks() const { return marks_; }
    // The meter's window in seconds, held to the meter's range (a NaN: its
    // default).
    void ChooseMeterWindow(double seconds);
    // The meter's figure now, for the counter's roller and selected speed,
    // its times corrected for the board's clock rate where it is measured.
    SpeedReading Speed(Clock::time_point now = Clock::now()) const;
    // The meter's last reading of the tape playing (measured, near a
    // nominal speed), kept after the tape stops: the speed a recording
    // taken from this tape was played at, which a mark's time in it goes
    // by. Read as rounds of counts are taken, once a second of their
    // arrivals at most; none since a new tape or another selected speed.
    // The settings file keeps it: it is told as an edit where it comes,
    // goes, or moves from the one last told by more than the meter's noise
    // (PlayingEditBeyond, or the reading's stated uncertainty where wider),
    // not at each reading.
    const std::optional<SpeedReading>& LastPlaying() const { return lastPlaying_; }
    static constexpr double PlayingEditBeyond = 0.05;  // percent: 1.8 s over an hour's recording
    // The speed the settings file kept (micrometres a second) with the
    // selected speed it was measured with (10 um/s): taken as the last
    // playing speed where that is the counter's selected speed now and the
    // speed lies near a deck's speed; told, not as an edit. Whether it was
    // taken.
    bool RestorePlaying(double micrometresPerSecond, int32_t selectedSpeed);
    // The meter's window up to now, for a graph, with the same reading.
    SpeedHistory SpeedOverWindow(Clock::time_point now = Clock::now()) const;

    // The tape's length (micrometres, 0: not given), its start (a mark's
    // id) and a recording to fit (tenths, none: not asked).
    // With a reel sensor, the supply reel's hub (micrometres across), typed
    // by the user or a common reel's: a typed hub keeps a calliper's
    // tolerance, also where it measures what a common reel's does.
    struct Plan {
        int64_t length = 0;
        int32_t startMark = TapeMarks::ZeroId;
        std::optional<int64_t> recordingTenths;
        uint32_t hubDiameter = DefaultHubDiameter;
        bool hubTyped = false;

        bool operator==(const Plan&) const = default;
    };
    const Plan& TapePlan() const { return plan_; }

    // What a user does to the tape's marks and plan. Each checks what it
    // is given, changes the deck and tells every watcher once; a refused
    // one changes nothing and tells no one.
    // A mark where the tape is; its id, none when the tape has no room.
    std::optional<int32_t> AddMark();
    bool RenameMark(int32_t id, const std::string& name);
    // A mark gone; a tape that started at it starts at the zero mark.
    bool DeleteMark(int32_t id);
    // A length (0: none) or a recording (none: none) outside its range
    // (tape/PlanValues.h), or a start no mark has, is refused; a whole plan
    // is taken only where each of its values is.
    bool ChoosePlan(const Plan& plan);
    bool ChooseLength(int64_t micrometres);
    bool ChooseStart(int32_t markId);
    bool ChooseRecording(std::optional<int64_t> tenths);
    bool ChooseHub(uint32_t diameter, bool typed);
    // The tape as the settings file kept it: what is out of range there
    // reads as not given.
    void RestoreTape(int64_t here, std::vector<Mark> marks, const Plan& plan);
    // What remains of the tape as planned; none without a length.
    std::optional<RemainingTape> Remaining() const;
    // What the supply reel tells, where a board sends its turns.
    const SupplyReel& Reel() const { return reel_; }
    ReelEstimate ReelRemaining() const;
    // A new tape on the deck: its marks cleared (the zero mark here, where
    // the tape now starts), its supply reel measured anew from the next
    // pulse, and the reel's fault counts back to none, since the old reel's
    // slips are not the new one's. Told as an edit.
    void NewTape();
    // The reel's fault counts back to none; the pack stays measured.
    void ResetReelFaults();

    // The counter's reading where the tape is at `events`, in a mode: the
    // counter stepped there from here by its own rules, wrap included; none
    // beyond 2^31 events away or where the counter fails (a speed of 0).
    std::optional<int32_t> ReadingAt(int64_t events, int mode) const;

    // A run measured for calibration: its start here, then its events to
    // the tape's place now.
    void StartRun();
    std::optional<int64_t> RunEvents() const;

    // Watching: a watcher is told after every change until it stops; an
    // edits watcher only after a change of the marks or the plan (what the
    // settings file keeps), not as the tape moves.
    int Watch(Watcher watcher);
    int WatchEdits(Watcher watcher);
    void Unwatch(int id);

    // How far the supply reel's hub may be off: a calliper's reading for
    // a typed one, the common reel's spread otherwise.
    uint32_t HubToleranceNow() const;

private:
    // Tells every watcher now, as each change above does at its end.
    void Changed();
    double Seconds(Clock::time_point time) const;
    // The meter's reading after a round whose last count is `last`, kept
    // where it measures the tape playing; whether the settings file's
    // value of it changes (an edit, see LastPlaying).
    bool NotePlaying(const SensorCount& last);
    // The last playing speed forgotten; whether one was told as an edit.
    bool ForgetPlaying();
    // A sensor's count taken, untold.
    void Take(const SensorCount& count, int mode);
    // The board's times begin anew (a reference count, a new connection):
    // the clock's base, the speed's fit and the reel's pulses go with them.
    void ClearTimeBase();
    bool Takes(const Plan& plan) const;
    void Edited();
    void Tell(bool edit);

    Counter counter_;
    SensorCounter sensor_;
    SensorClock clock_;
    SpeedMeter meter_;
    SupplyReel reel_;
    TapeMarks marks_;
    Plan plan_;
    std::optional<int64_t> runStart_;
    std::optional<SpeedReading> lastPlaying_;
    std::optional<double> playingTold_;  // um/s: the last playing speed told as an edit
    static constexpr std::chrono::milliseconds PlayingNotedEvery{1000};
    std::optional<Clock::time_point> playingNoted_;  // the arrival lastPlaying_ was last read at
    Clock::time_point epoch_;
    struct Watching {
        Watcher watcher;
        bool editsOnly;
    };
    std::map<int, Watching> watchers_;
    int nextWatcher_ = 0;
};

}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "tape/ClockRate.h"

namespace reelwise {

// What the tape does, as the meter sees it.
enum class TapeMotion {
    Unknown,         // too few counts yet to tell
    Standing,        // no event for StandingAfter
    Playing,         // forward, near a nominal speed
    WindingForward,  // forward, at no nominal speed
    WindingBack,
};

// The meter's figure: the tape's speed (micrometres a second, negative
// back), while it plays how far it lies from the deck's speed it plays at
// (percent, positive when faster), and the uncertainty of both (percent of
// the speed, about two standard deviations). `measured` is false until
// enough counts came over enough tape of one run: the speed is then not
// shown, never guessed from two counts.
struct SpeedReading {
    TapeMotion motion = TapeMotion::Unknown;
    bool measured = false;
    double micrometresPerSecond = 0;
    double deviationPercent = 0;    // from nominalSpeed; 0 unless playing
    double uncertaintyPercent = 0;
    int samples = 0;                // counts the fit used
    int64_t events = 0;             // the tape run over the fit, in events
    int32_t nominalSpeed = 0;       // 10 um/s: the deck's speed it plays at; 0 unless playing
    int32_t selectedSpeed = 0;      // 10 um/s: the counter's, 0 for none
    ClockRate::Source clock = ClockRate::Source::Arrivals;  // the clock the counts were timed by
};

// What the meter saw over its window, for a graph of the speed: the speed
// between counts it kept (all runs in the window, not only the fit's), the
// span of the current fit with its reading, and where a standstill or a
// turn began a new fit. Times are the counts' clock, seconds; speeds are
// micrometres a true second, negative back.
struct SpeedHistory {
    struct Point {
        double seconds = 0;               // the middle of the span it is measured over
        double micrometresPerSecond = 0;
        bool startsRun = false;           // the first point of its run: no line joins it to the one before

        bool operator==(const Point&) const = default;
    };
    double from = 0, to = 0;              // the window: now - window .. now
    std::vector<Point> points;            // oldest first, at most SpeedMeter::MaxHistoryCounts
    std::vector<double> restarts;         // seconds: the first count of each new run within the window
    SpeedReading reading;                 // the meter's figure at `to`
    double fitFrom = 0, fitTo = 0;        // the counts the reading's fit spans; equal when it stated no speed
    double nominalMicrometresPerSecond = 0;  // of reading.nominalSpeed, exactly; 0 unless playing
};

// The tape's speed from a roller's counts: each count is the tape's
// position (events) at a time (seconds, on one clock: the board's own where
// it sends it, the computer's where not). The speed is the slope of the
// least-squares line of metrage against time over the last WindowSeconds of
// the run, the metrage of each count from the counter's own arithmetic. A
// run is one continuous way of the tape: a standstill (no event for
// StandingAfter) or a count that goes the other way begins a new one, and
// no count before it takes part in the fit again (a line through a run, a
// pause and the next run would read a tape that plays at 19.05 cm/s on
// both as 5 % slow). Its uncertainty combines in quadrature
//   - the counts' quantisation: one event over the fit's span, so a
//     40 mm roller at 19.05 cm/s (30 events a second) resolves 0.06 % in
//     60 s and 0.33 % in 10 s;
//   - the timing's jitter: twice the slope's standard error from the fit's
//     residuals (a late or early count lies off the line);
//   - the clock's rate: its ratio's uncertainty (ClockRate), where the
//     counts are timed by a board whose clock is measured.
// The meter keeps at most about SamplesPerWindow counts over the window
// (the newest always; older ones at least window / SamplesPerWindow
// apart), so that its cost per count stays small at any rate.
class SpeedMeter {
public:
    static constexpr double StandingAfter = 1.0;   // seconds without an event
    static constexpr int MinSamples = 8;           // counts in a fit
    static constexpr int64_t MinEvents = 20;       // a roller's turn over the window
    static constexpr int SamplesPerWindow = 256;
    static constexpr double ShortestWindow = 0.5;  // seconds
    static constexpr double LongestWindow = 3600;
    // How near a nominal speed is playing: 6 %, beyond the drift of any
    // deck that still plays, well short of the next speed (a factor 2).
    static constexpr double PlayingBand = 0.06;
    static constexpr int64_t MaxEvents = int64_t{1} << 36;  // a position's bound, as the marks'
    // The graph's counts: about HistoryPoints kept over the window, each
    // point the speed between two of them at least a span apart (the
    // window over SpansPerWindow, and no less than ShortestPointSpan: an
    // arrival 2 ms late is 1 % of it). At most KeptRestarts restarts are
    // marked, and a sensor that turns at each count (a roller that shakes)
    // is kept to MaxHistoryCounts counts.
    static constexpr int HistoryPoints = 200;
    static constexpr double SpansPerWindow = 40;
    static constexpr double ShortestPointSpan = 0.2;  // seconds
    static constexpr size_t KeptRestarts = 64;
    static constexpr size_t MaxHistoryCounts = 2 * HistoryPoints;

    explicit SpeedMeter(double windowSeconds = 10);

    // The window, held to ShortestWindow .. LongestWindow seconds.
    void SetWindow(double seconds);
    double Window() const { return window_; }

    // The tape at `events` at `seconds`. A time before the last one starts
    // the meter anew with it (a clock that went back).
    void Add(double seconds, int64_t events);
    // The tape at `events` about `seconds`, a count whose event's time is
    // not known (a line without the board's time): it tells that the tape
    // moved and which way, and takes no part in the fit.
    void Moved(double seconds, int64_t events);
    // A new reference (the sensor began anew): no count before is compared
    // with one after.
    void Clear();

    // The figure at `now` (seconds, the counts' clock) for a roller of
    // `diameter` um and a selected speed (10 um/s; 0 for none), the counts'
    // clock running at `rate` (its seconds' length in true ones).
    SpeedReading Read(double now, uint32_t diameter, int32_t selectedSpeed, const ClockRate& rate = {}) const;
    // What it saw over the window up to `now`, with the reading that Read
    // gives for the same arguments. Its cost is bounded by the counts kept,
    // whatever the count rate.
    SpeedHistory History(double now, uint32_t diameter, int32_t selectedSpeed, const ClockRate& rate = {}) const;

private:
    // A count, with the metrage of its events from the origin, found once
    // for a diameter (a division each: the fit reads them at every count).
    struct Sample {
        double seconds;
        int64_t events;
        mutable double metrage = 0;  // micrometres, for metrageDiameter_
        mutable bool known = false;
    };
    void Forget(double now);
    void KnowMetrages(uint32_t diameter) const;
    // The tape's way and standstills: a new run clears the fit's counts.
    void Follow(double seconds, int64_t events);
    // The graph's counts, kept across runs.
    void Trace(double seconds, int64_t events);
    // The first of the fit's counts within the window ending at `now`.
    std::deque<Sample>::const_iterator FirstInWindow(double now) const;

    double window_;
    std::deque<Sample> samples_;
    int64_t origin_ = 0;                  // events: the first count since the meter began
    mutable uint32_t metrageDiameter_ = 0;  // the diameter the samples' metrages are for
    double lastChange_ = 0;  // when the position last changed
    std::optional<int64_t> lastEvents_;  // the last position, timed or not
    int direction_ = 0;      // the run's way: +1 forward, -1 back, 0 not yet known
    struct Traced {
        double seconds;
        int64_t events;
        int64_t run;  // which run it belongs to: no speed is taken across two
    };
    std::deque<Traced> trace_;
    std::deque<double> restarts_;  // seconds: where a run began after another
    int64_t run_ = 0;
};

// The nominal tape speeds (10 um/s) that a deck plays at: 2.38, 4.76,
// 9.525, 19.05, 38.10 and 76.20 cm/s.
inline constexpr int32_t NominalSpeeds[] = {2381, 4762, 9525, 19050, 38100, 76200};

// The same speeds exactly, 15/16, 1 7/8, 3 3/4, 7 1/2, 15 and 30 inches a
// second, with the names they go by: the drift is taken against these
// (4.7625 cm/s, not the 4.762 that 10 um/s round it to).
struct NominalSpeed {
    int32_t speed;                // 10 um/s, as NominalSpeeds
    double micrometresPerSecond;  // exactly
    const char* name;             // cm/s
};
inline constexpr NominalSpeed NominalSpeedTable[] = {
    {2381, 23812.5, "2.38"}, {4762, 47625, "4.76"},  {9525, 95250, "9.525"},
    {19050, 190500, "19.05"}, {38100, 381000, "38.10"}, {76200, 762000, "76.20"},
};

// The nominal speed within PlayingBand of a speed (um/s); none: nullptr.
const NominalSpeed* NominalSpeedOf(double micrometresPerSecond);
// The nominal speed of NominalSpeeds' `speed` (10 um/s); none: nullptr.
const NominalSpeed* NominalSpeedNamed(int32_t speed);

}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace reelwise {

// How the meter's clock compares with true time.
struct ClockRate {
    enum class Source {
        Arrivals,   // the computer's steady clock: the counts' arrivals, taken as true
        Measuring,  // the board's clock, not yet measured: off by up to LargestError
        Measured,   // the board's clock, measured against the arrivals
        Unchecked,  // the board's clock, which the arrivals cannot check (a log played back at once)
    };
    Source source = Source::Arrivals;
    double ratio = 1;        // true seconds a second of the clock
    double uncertainty = 0;  // of the ratio, about two standard deviations
};

// The board's clock rate against the computer's steady clock, from the
// counts' arrivals. A line leaves the board when its edge comes and
// arrives late by what the USB link and the system's scheduling add: a
// few milliseconds, unevenly, never early. So the arrival less the board's
// time lies on or above a line whose slope is how far the board's clock is
// off: the lower envelope of those offsets. The fit keeps the lowest
// offset in each of at most Bins stretches of the board's time (stretches
// twice as long each time the run fills them: memory and cost stay fixed
// however long it runs), and fits a line through them by least squares,
// leaving out a stretch whose lowest offset lies far above the line (a
// stretch when the computer was busy throughout), the newest stretch
// (still filling: the lowest of fewer lines lies higher) and any with fewer
// than half the lines of a middling one (the tape stood in it). The ratio
// is one plus
// that line's slope:
//
//   a board 3000 ppm fast (its micros() run 1.003 s a true second): the
//   offset falls 2.991 ms each board second, slope -0.002991, ratio
//   0.997009, and a speed taken in its seconds is divided by that ratio.
//
// Its uncertainty is the slope's standard error from the lowest offsets'
// scatter about the line (at least ArrivalResolution: arrivals come in a
// USB frame of a millisecond), times a coverage factor that grows where few
// stretches are fitted. With 1 to 16 ms of latency it is a few hundred ppm
// after a few seconds, some 10 ppm after a minute. Before MinBins stretches
// the ratio is 1, uncertain by LargestError. Offsets that fall by more
// than LargestError a board second beyond their uncertainty are no clock's
// (a log played back faster than it ran): the board's clock is then taken
// as it is, Unchecked.
class ClockRateFit {
public:
    static constexpr size_t Bins = 64;
    static constexpr double FirstBinSeconds = 0.25;      // board seconds
    static constexpr size_t MinBins = 6;
    static constexpr double ArrivalResolution = 0.001;   // seconds
    static constexpr double LargestError = 0.02;         // of a ratio: no board's clock is further off

    // A line with the board's time `boardSeconds` (from the clock's start,
    // unwrapped, never going back) that arrived at `arrivalSeconds`.
    void Take(double boardSeconds, double arrivalSeconds);
    void Clear();
    ClockRate Rate() const;

private:
    struct Lowest {
        double board = 0, offset = 0;
        bool any = false;
        int64_t lines = 0;  // lines that fell in the stretch
    };
    void Widen();

    std::vector<Lowest> bins_;
    double first_ = 0;                      // board seconds where the first stretch begins
    double width_ = FirstBinSeconds;
    bool started_ = false;
};

}  // namespace reelwise

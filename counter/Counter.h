// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>

#include "counter/CounterConstants.h"
#include "runtime/Exception.h"

namespace reelwise {

// The state of the tape counter and every operation on it.
//
// Units: lengths in whole micrometres, speed in units of 10 micrometres per
// second, raw time in tenths of a second, the reading in whole seconds
// (modes 0 and 1) or tenths (modes 2, 3 and no mode).
//
// The counter mode is not part of the state: it is the index of the window's
// mode selector (0..3, or -1 for none), handed in by every operation that
// needs it. Any other index counts as no mode.
//
// Failures: a conversion that would divide by zero (diameter 0 when a metrage
// is turned back into events, speed 0 when the reading is computed) throws
// EDivByZero; whatever the operation stored before that step stays.
struct Counter {
    uint32_t FDiameter = 37900;  // roller diameter, micrometres (37.9 mm)
    int32_t FSpeed = 19050;      // tape speed, 10 um/s (19.05 cm/s)
    int32_t FEvents = 0;         // event count
    int64_t FMetrage = 0;        // tape passed, micrometres
    int32_t FReading = 0;        // seconds or tenths, by mode
    int32_t FStep = 16;          // large step, events, 0..65535

    // The step field's range, which the large step always stays in.
    static constexpr int32_t MaxStep = 65535;

    // Conversions: pure, they read the state and change nothing.

    // Metrage of an event count: events / 20 turns of pi * diameter, with pi
    // as 3.14158, truncated toward zero.
    //   EventsToMetrage(1) -> 5953     EventsToMetrage(-1) -> -5953
    int64_t EventsToMetrage(int32_t events) const;

    // Events of a metrage, truncated toward zero; one event fewer in magnitude
    // than the count the metrage came from, in general.
    //   MetrageToEvents(5953) -> 0     MetrageToEvents(5954) -> 1
    // Throws EDivByZero when the diameter is 0.
    int64_t MetrageToEvents(int64_t metrage) const;

    // The counter reading of a metrage at the current speed in a mode.
    // Throws EDivByZero when the speed is 0.
    int32_t MetrageToReading(int64_t metrage, int mode) const;

    // Operations.

    // Adds delta events and wraps once at the mode's limits, like the
    // hardware counter running past the end of its range.
    void StepEvents(int32_t delta, int mode);
    // The events a large-step button adds: +FStep (direction > 0) or
    // -FStep, negated as the 32-bit register does (that of the lowest value
    // is itself).
    int32_t LargeStep(int direction) const;
    // The large-step buttons: StepEvents(LargeStep(direction)).
    void StepLarge(int direction, int mode);
    void ResetCounter();
    // Puts the metrage one micrometre below the mode's upper limit.
    void ForceOverflow(int mode);
    void ApplyDiameter(double millimetres, int mode);
    // Speed selector index 0, 1, 2 -> 9.525, 19.05, 38.10 cm/s; any other
    // index keeps the speed.
    void ApplySpeed(int index, int mode);
    void ApplyStep(double value);
    void ApplyEvents(double value, int mode);
    void ApplyMode(int mode);

private:
    void WrapMetrage(int mode);
};

// The metrage of an event count of a roller of `diameter` micrometres, as
// the counter computes it (EventsToMetrage), for a count beyond 32 bits:
// the tape's own position, which no display wraps. Exact while
// |events| * diameter < 2^63, which the tape's position keeps to.
//   MetrageOfEvents(1, 37900) -> 5953     MetrageOfEvents(-20, 37900) -> -119065
int64_t MetrageOfEvents(int64_t events, uint32_t diameter);

// The length of one event of a roller of `diameter` micrometres, in
// micrometres, with the counter's pi but not truncated: what a run of many
// events averages to, for figures that are estimates (a speed, an edge's
// time), never for a metrage.
//   EventLength(37900) -> 5953.294...
double EventLength(uint32_t diameter);

// The speed selector's item for a tape speed: 9525 -> 0, 19050 -> 1,
// 38100 -> 2, any other speed -> -1 (no item).
int SpeedIndexOf(int32_t speed);

}  // namespace reelwise

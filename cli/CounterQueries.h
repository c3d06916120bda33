#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "counter/Counter.h"

namespace reelwise {

// The questions that people who build and calibrate counters ask of the
// counter, answered by its own arithmetic without a window. A start state
// is a reset counter with the parameters (diameter, speed) already taken
// over; the mode is the mode selector's index, -1 for none.

// The state after typing a count into the events field and pressing Enter:
// the number held to the field's range, then taken over with the mode's
// wrap-around.
Counter AfterTyping(const Counter& start, double typed, int mode);

// The ends of the range in which a typed count is kept as typed.
struct CountRange {
    int32_t bottom, top;
};
CountRange KeptCounts(const Counter& start, int mode);

// The roller diameter (whole micrometres, 0..65535000) for which `events`
// (> 0) give the metrage nearest to a target; the smaller diameter on a
// tie. The target is targetScaled / scale micrometres (scale > 0).
struct Calibration {
    uint32_t diameter;  // micrometres
    int64_t metrage;    // micrometres
};
Calibration CalibrateDiameter(int32_t events, int64_t targetScaled, int64_t scale);

// The runs of consecutive counts between the kept range's ends whose time
// display shows `text` (blanks around either ignored), in order.
struct CountRun {
    int32_t first, last;
};
std::vector<CountRun> LocateTime(const Counter& start, int mode, const std::string& text);

}  // namespace reelwise

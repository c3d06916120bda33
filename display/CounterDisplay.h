// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <string>

#include "counter/Counter.h"

namespace reelwise {

// What the window shows for a counter state: the texts of the events, metrage
// and raw-time fields and of the time display, as its refresh writes them
// (each number held to its field's range, then written in its field's
// format with the given decimal separator).
//   A reset counter in mode 0: {"0", "0.000000", "0.000", " 0.00.00"}
// Throws what the window's refresh throws: EZeroDivide or EInvalidOp for a
// raw time at a speed of 0.
struct CounterTexts {
    std::string events, metrage, rawTime, time;

    friend bool operator==(const CounterTexts&, const CounterTexts&) = default;
};

CounterTexts DisplayOf(const Counter& counter, int mode, char decimalSeparator = '.');

// What the Events field and the window's handler make of a count typed into
// the field (Enter, or leaving it): each change event of the field takes
// the field's number over into the counter (ApplyEvents), and the window's
// refresh writes the count back into the field. A number the field holds to
// its range raises the event twice, and the second event sees the count
// that the first one's refresh wrote back: so such a count is taken over,
// and wrapped by the mode, a second time.
//   mode 0, 37.9 mm: 460787 -> -460787      99999999999999 -> 2145640497
void TypeIntoEvents(Counter& counter, double typed, int mode);

// The state after typing a count into the events field of a window in the
// state `start` and pressing Enter (TypeIntoEvents).
Counter AfterTyping(const Counter& start, double typed, int mode);

// The text of a number in a field, as the field shows it.
std::string FieldText(double value, const struct FieldDesign& field, char decimalSeparator = '.');

}  // namespace reelwise

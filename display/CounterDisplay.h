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

// The text of a number in a field, as the field shows it.
std::string FieldText(double value, const struct FieldDesign& field, char decimalSeparator = '.');

}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>
#include <limits>

namespace reelwise {

// A number field of the window as designed: its text format (every field
// writes ffFixed), the range it holds its number to, its number at start,
// and whether it only shows. The window builds its fields from these, and
// every other program that shows what the window shows reads them here.
struct FieldDesign {
    uint8_t digits;     // decimals of the text
    uint8_t precision;  // significant digits of the text
    double minValue, maxValue;
    double value;
    bool readOnly;
};

inline constexpr FieldDesign EventsFieldDesign{0, 11, std::numeric_limits<int32_t>::min(),
                                               std::numeric_limits<int32_t>::max(), 0, false};
inline constexpr FieldDesign MetrageFieldDesign{6, 11, -100000, 100000, 0, true};   // metres
inline constexpr FieldDesign RawTimeFieldDesign{3, 9, -1000000, 1000000, 0, true};  // seconds
inline constexpr FieldDesign StepFieldDesign{0, 6, 0, 65535, 16, false};             // events
inline constexpr FieldDesign DiameterFieldDesign{3, 6, 0, 65535, 37.9, false};       // millimetres

// The number a field holds for x: x inside the range, else the nearer end
// for a number above the maximum, the minimum for anything else (a
// not-a-number included).
//   HeldToRange(70000, StepFieldDesign) -> 65535     HeldToRange(-3, ...) -> 0
constexpr double HeldToRange(double x, const FieldDesign& field)
{
    if (x >= field.minValue && x <= field.maxValue)
        return x;
    return x > field.maxValue ? field.maxValue : field.minValue;
}

// Whether the field must hold x to its range. A field that holds a typed
// number raises its change event twice: once as it holds the number, once
// as it takes it.
constexpr bool IsHeldByField(double x, const FieldDesign& field)
{
    return !(x >= field.minValue && x <= field.maxValue);
}

}  // namespace reelwise

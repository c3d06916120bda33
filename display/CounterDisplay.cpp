// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "display/CounterDisplay.h"

#include "counter/CounterFigures.h"
#include "counter/CounterText.h"
#include "display/FieldDesign.h"
#include "numbers/NumberText.h"

namespace reelwise {

// Turns a counter state into the window's texts and replays typed counts on it; numbers shown in
// fields and typed counts both pass through HeldToRange first.
std::string FieldText(double value, const FieldDesign& field, char decimalSeparator)
{
    return NumberToText(HeldToRange(value, field), ffFixed, field.precision, field.digits, decimalSeparator);
}

CounterTexts DisplayOf(const Counter& counter, int mode, char decimalSeparator)
{
    // Each text made in its place, not moved there.
    return CounterTexts{
        FieldText(counter.FEvents, EventsFieldDesign, decimalSeparator),
        FieldText(MetrageInMetres(counter.FMetrage), MetrageFieldDesign, decimalSeparator),
        FieldText(RawTimeInSeconds(counter.FMetrage, counter.FSpeed), RawTimeFieldDesign, decimalSeparator),
        CounterText(mode, counter.FReading),
    };
}

void TypeIntoEvents(Counter& counter, double typed, int mode)
{
    counter.ApplyEvents(HeldToRange(typed, EventsFieldDesign), mode);
    // 2147483647 fits and is applied once; 2147483648 or a not-a-number is held and applied twice.
    // The second pass must read FEvents, not the held number, since the first may have wrapped it.
    if (IsHeldByField(typed, EventsFieldDesign))
        counter.ApplyEvents(counter.FEvents, mode);
}

Counter AfterTyping(const Counter& start, double typed, int mode)
{
    // Works on a copy, so `start` stays as it was even if ApplyEvents throws.
    Counter counter = start;
    TypeIntoEvents(counter, typed, mode);
    return counter;
}

}  // namespace reelwise

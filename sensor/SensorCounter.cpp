// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "sensor/SensorCounter.h"

#include <algorithm>
#include <exception>

#include "counter/CounterConstants.h"

namespace reelwise {

int64_t SensorCounter::StepFor(const Counter& counter, int mode)
{
    const ModeLimitsRow* limits = LimitsOf(mode);
    // No mode, or a roller of 0 mm, never wraps.
    if (limits == nullptr || counter.FDiameter == 0)
        return LargestStep;
    const int64_t range = counter.MetrageToEvents(limits->MaxMetrage - limits->MinMetrage);
    // The lower bound of 1 matters to StepBy, which subtracts this value on every pass: with a
    // range of 0 or 1 events, half of it is 0 and the loop would never end.
    return std::clamp<int64_t>(range / 2, 1, LargestStep);
}

int64_t SensorCounter::LargestStepNow(const Counter& counter, int mode)
{
    // StepFor returns at least 1, so 0 is free to mean not found yet.
    if (step_ == 0 || stepDiameter_ != counter.FDiameter || stepMode_ != mode) {
        step_ = StepFor(counter, mode);
        stepDiameter_ = counter.FDiameter;
        stepMode_ = mode;
    }
    return step_;
}

SensorCounter::Taken SensorCounter::Take(const SensorCount& count, Counter& counter, int mode)
{
    if (count.reference)
        Restart();
    return Take(count.count, counter, mode);
}

SensorCounter::Taken SensorCounter::Take(int64_t count, Counter& counter, int mode)
{
    // Cleared first, so that both early returns below leave Moved() at 0.
    moved_ = 0;
    if (!last_) {
        last_ = count;
        return Taken::Reference;
    }
    // The difference of two 64-bit register values, wrapping as they do.
    const auto difference = static_cast<int64_t>(static_cast<uint64_t>(count) - static_cast<uint64_t>(*last_));
    // Stored before the check and the steps: a jump too large becomes the new reference, and a
    // throw from StepBy cannot make the next call apply this difference again.
    last_ = count;
    if (difference > LargestMovement || difference < -LargestMovement)
        return Taken::NewReference;
    moved_ = difference;
    StepBy(counter, difference, LargestStepNow(counter, mode), mode);
    return Taken::Moved;
}

void SensorCounter::StepBy(Counter& counter, int64_t events, int64_t largest, int mode)
{
    const int64_t direction = events < 0 ? -1 : 1;
    std::exception_ptr failure;
    // With 70000 events and a largest step of 65535, rest goes 70000, 4465, -61070: two steps,
    // then the end. For 0 events the body never runs.
    for (int64_t rest = events < 0 ? -events : events; rest > 0; rest -= largest) {
        const int64_t step = std::min(rest, largest);
        try {
            counter.StepEvents(static_cast<int32_t>(direction * step), mode);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "sensor/SensorCounter.h"

namespace reelwise {

SensorCounter::Taken SensorCounter::Take(int64_t count, Counter& counter, int mode)
{
    if (!last_) {
        last_ = count;
        return Taken::Reference;
    }
    // The difference of two 64-bit register values, wrapping as they do.
    const auto difference = static_cast<int64_t>(static_cast<uint64_t>(count) - static_cast<uint64_t>(*last_));
    last_ = count;
    if (difference > LargestMovement || difference < -LargestMovement)
        return Taken::NewReference;
    const int64_t direction = difference < 0 ? -1 : 1;
    for (int64_t rest = difference < 0 ? -difference : difference; rest > 0; rest -= LargestStep) {
        const int64_t step = rest < LargestStep ? rest : LargestStep;
        counter.StepEvents(static_cast<int32_t>(direction * step), mode);
    }
    return Taken::Moved;
}

}  // namespace reelwise

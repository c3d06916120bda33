// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The speed meter's cost per count: a count added and the figure read at
// once, as listen does for every row, at 1300 counts a second over a
// minute's window, the fullest the meter holds.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "tape/SpeedMeter.h"

namespace reelwise {
namespace {

void SpeedMeterPerCount(benchmark::State& state)
{
    SpeedMeter meter(60);
    constexpr double Rate = 1300;  // counts a second
    int64_t count = 0;
    // A full window first.
    for (; count < 60 * 1300; ++count)
        meter.Add(static_cast<double>(count) / Rate, count);
    for (auto _ : state) {
        meter.Add(static_cast<double>(count) / Rate, count);
        benchmark::DoNotOptimize(meter.Read(static_cast<double>(count) / Rate, 37900, 19050));
        ++count;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SpeedMeterPerCount);

}  // namespace
}  // namespace reelwise

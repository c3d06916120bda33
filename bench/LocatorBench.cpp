// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The locator's cost per count: a count taken and a tick answered at
// once, as the window and the command line call it, in a 5 m/s wind whose
// lines come merged at 400 a second (840 events/s, ~2 events a line), with
// a full window of counts behind it (the speed's curve is fitted over
// 0.6 s, some 240 lines). The target lies far ahead: the wind runs on.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "deck/Locator.h"

namespace reelwise {
namespace {

void LocatorPerCount(benchmark::State& state)
{
    constexpr double LinesPerSecond = 400;
    constexpr double EventsPerSecond = 840;
    Locator locator({});
    int64_t line = 0;
    auto seconds = [&] { return static_cast<double>(line) / LinesPerSecond; };
    auto events = [&] { return static_cast<int64_t>(static_cast<double>(line) * EventsPerSecond / LinesPerSecond); };
    locator.TakeCount(0, 0);
    locator.GoTo(int64_t{1} << 40, Locator::After::Stand, 0);
    // A second of wind first: the window full.
    for (; line < 400; ++line) {
        locator.TakeCount(seconds(), events());
        locator.Tick(seconds());
    }
    for (auto _ : state) {
        locator.TakeCount(seconds(), events());
        benchmark::DoNotOptimize(locator.Tick(seconds()));
        ++line;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LocatorPerCount);

}  // namespace
}  // namespace reelwise

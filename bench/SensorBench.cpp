// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// A roller sensor's lines through the core: the bytes of a board cut into
// lines, read as counts and applied to the counter, per count; the ceiling
// that the window and listen add their reading and showing to.
#include <benchmark/benchmark.h>

#include <string>

#include "counter/Counter.h"
#include "sensor/SensorCounter.h"
#include "sensor/SensorLine.h"

namespace {

using namespace reelwise;

constexpr int64_t Lines = 100'000;

void SensorLinesToTheCounter(benchmark::State& state)
{
    // A tape running on, a count a line, as a board prints it.
    std::string bytes;
    for (int64_t count = 1'000'000; count < 1'000'000 + Lines; ++count)
        bytes += std::to_string(count) + "\r\n";
    Counter counter;
    SensorCounter sensor;
    SensorLineSplitter splitter(
        [&](std::string_view text) {
            const SensorLine line = ParseSensorLine(text);
            if (line.kind == SensorLine::Kind::Count)
                sensor.Take(line.count, counter, cmSigned6);
        },
        [] {});
    for (auto _ : state) {
        sensor.Restart();
        // In a serial read's pieces of 4 KiB.
        for (size_t at = 0; at < bytes.size(); at += 4096)
            splitter.Feed(std::string_view(bytes).substr(at, 4096));
        benchmark::DoNotOptimize(counter.FEvents);
    }
    state.SetItemsProcessed(state.iterations() * Lines);
}
BENCHMARK(SensorLinesToTheCounter)->Unit(benchmark::kMillisecond);

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The time code's timing against the tape: a minute of simulated play
// at 19.05 cm/s on the 37.9 mm roller, the deck's speed wavering 0.5 %
// (a slow wow, 0.5 Hz), each count reaching the program 0 to 3 ms after
// its event (the board's line and the port; the counts come from the
// deck model the page's benchmark shares, sim/WaveringRun.h), the window ticking the
// sender every 2 ms give or take 1 ms. For every quarter frame: when it
// went against when the tape's true time reached the moment it stands for
// (its cycle's code plus a quarter frame per piece), in ms; reported as
// the mean and largest miss and the 99th percentile, at each rate. Its
// time per iteration is the sender's cost over the minute.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <random>
#include <vector>

#include "counter/Counter.h"
#include "midi/TimeCode.h"
#include "midi/TimeCodeSender.h"
#include "sim/WaveringRun.h"

namespace reelwise::midi {
namespace {

constexpr double SpeedUm = 190500;  // um/s
constexpr uint32_t Roller = 37900;  // um
constexpr double Wow = 0.005;       // of the speed
constexpr double WowHz = 0.5;
constexpr double Played = 60;          // s
constexpr double Step = 0.0001;        // s: the simulation's step
constexpr double TickSeconds = 0.002;  // the window's timer
constexpr double StartSeconds = 10;    // the tape's time at the start: no day's end in reach
constexpr double LatencySeconds = 0.003;  // a count's way from its edge to the program, at most

// The deck's counts as they reach the program: the tape wavering by its
// wow over the roller, each count late by 0 to 3 ms, one line a count.
sim::WaveringRun::Settings PlayedCounts(int64_t startEvents)
{
    sim::WaveringRun::Settings run;
    run.tape.speed = SpeedUm;
    run.tape.wow = Wow;
    run.tape.wowHz = WowHz;
    run.roller.diameter = Roller;
    run.board = sim::EvenBoard();
    run.board.latencyHigh = LatencySeconds;
    run.board.startCount = startEvents;
    run.board.seed = 7;
    return run;
}

void TimeCodeAgainstTheTape(benchmark::State& state)
{
    const auto rate = static_cast<FrameRate>(state.range(0));
    const double frame = FrameSeconds(rate);
    std::vector<double> misses;  // ms
    // The tape starts at a count's edge, StartSeconds into it or just
    // before: the counter's time of a count is then the tape's own.
    const auto startEvents = static_cast<int64_t>(StartSeconds * SpeedUm / EventLength(Roller));
    const double startMetrage = static_cast<double>(MetrageOfEvents(startEvents, Roller));
    int64_t lines = 0;
    for (auto _ : state) {
        misses.clear();
        sim::WaveringRun counts(PlayedCounts(startEvents));
        // The tape's true time at wall time t.
        const auto tapeTime = [&](double t) { return (startMetrage + counts.Parameters().tape.Run(t)) / SpeedUm; };
        std::mt19937 random(7);
        std::uniform_real_distribution<double> tickJitter(-0.001, 0.001);
        TimeCodeSender sender(rate, 0);
        QuarterFrameReader reader;
        double sentAt[8] = {};
        std::optional<double> shown;  // the counter's time, as the program has it
        double nextTick = 0;
        for (double t = 0; t < Played; t += Step) {
            bool counted = false;
            counts.RunUntil(t, [&](const sim::SimulatedLine& line) {
                shown = static_cast<double>(MetrageOfEvents(line.count, Roller)) / SpeedUm;
                counted = true;
                ++lines;
            });
            if (!shown || (!counted && t < nextTick))
                continue;
            if (t >= nextTick)
                nextTick = t + TickSeconds + tickJitter(random);
            for (const Message& message : sender.Tick(t, shown, true)) {
                const int piece = message[1] >> 4 & 0x7;
                sentAt[piece] = t;
                const std::optional<TimeCode> code = reader.Take(message[1]);
                if (!code)
                    continue;
                // Piece k stands for the code's frame start + k quarters.
                const double start = *SecondsOfCode(*code);
                for (int k = 0; k < 8; ++k) {
                    const double stands = start + k * frame / 4;
                    misses.push_back((tapeTime(sentAt[k]) - stands) * 1000);
                }
            }
        }
    }
    benchmark::DoNotOptimize(lines);
    std::vector<double> sizes(misses.size());
    std::transform(misses.begin(), misses.end(), sizes.begin(), [](double miss) { return std::fabs(miss); });
    std::sort(sizes.begin(), sizes.end());
    double sum = 0;
    for (const double miss : misses)
        sum += miss;
    state.counters["quarter_frames"] = static_cast<double>(misses.size());
    state.counters["mean_ms"] = misses.empty() ? 0 : sum / static_cast<double>(misses.size());
    state.counters["p99_abs_ms"] = sizes.empty() ? 0 : sizes[sizes.size() * 99 / 100];
    state.counters["max_abs_ms"] = sizes.empty() ? 0 : sizes.back();
}
BENCHMARK(TimeCodeAgainstTheTape)
    ->ArgName("rate")
    ->DenseRange(0, FrameRateCount - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace reelwise::midi

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The speed meter's cost per count: a count added and the figure read at
// once, as listen does for every row, at 1300 counts a second over a
// minute's window, the fullest the meter holds. The supply reel's cost per
// count (a line between pulses) and per reel turn (a pulse, with the pack
// fitted anew over its 400 turns and its figure read). A count through the
// deck, with no watcher (listen) and with one (the Tape window's): what
// telling the watchers at every count adds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "counter/CounterConstants.h"
#include "deck/TapeDeck.h"
#include "tape/SpeedMeter.h"
#include "tape/SupplyReel.h"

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

void DeckPerSensorCount(benchmark::State& state)
{
    TapeDeck deck;
    int64_t told = 0;
    for (int64_t watcher = 0; watcher < state.range(0); ++watcher)
        deck.Watch([&] { ++told; });
    // A board at 19.05 cm/s on the 37.9 mm roller: an event every 31.25 ms
    // by its clock, whose 32-bit register wraps.
    constexpr int64_t EventMicroseconds = 31250;
    const auto start = TapeDeck::Clock::now();
    int64_t count = 0;
    for (auto _ : state) {
        const int64_t micros = count * EventMicroseconds;
        deck.TakeSensorCount({count, count == 0, static_cast<uint32_t>(micros & 0xffffffff),
                              start + std::chrono::microseconds(micros)},
                             cmSigned6);
        ++count;
    }
    benchmark::DoNotOptimize(told);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DeckPerSensorCount)->Arg(0)->Arg(1);

// A 7" reel's pack of 35 um tape: turns of about 500 mm, 84 events, each
// pi * 35 um shorter than the one before (0.0185 of an event).
constexpr int64_t EventsPerTurn = 84;
int64_t PulseEvents(uint32_t turn)
{
    const double k = turn;
    return static_cast<int64_t>(84 * k - 0.0185 * k * k);
}

// A reel with its 400 turns fitted.
void FillReel(SupplyReel& reel, uint32_t& turns, int64_t& events)
{
    reel.Clear();
    for (turns = 0; turns <= SupplyReel::MaxTurns + 1; ++turns)
        reel.Take(turns, events = PulseEvents(turns), 37900);
}

void SupplyReelPerCount(benchmark::State& state)
{
    SupplyReel reel;
    uint32_t turns = 0;
    int64_t events = 0;
    FillReel(reel, turns, events);
    const int64_t pulse = events;
    int64_t step = 0;
    for (auto _ : state) {
        // A count between two pulses: the same turn, the roller one on.
        reel.Take(turns - 1, pulse + step % (EventsPerTurn - 1), 37900);
        ++step;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SupplyReelPerCount);

void SupplyReelPerTurn(benchmark::State& state)
{
    SupplyReel reel;
    uint32_t turns = 0;
    int64_t events = 0;
    FillReel(reel, turns, events);
    for (auto _ : state) {
        events = PulseEvents(turns);
        reel.Take(turns, events, 37900);
        benchmark::DoNotOptimize(reel.Estimate(events, 37900, 60000, 3000));
        // The pack runs out after some 2000 turns: a full reel again.
        if (++turns == 2000) {
            state.PauseTiming();
            FillReel(reel, turns, events);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SupplyReelPerTurn);

}  // namespace
}  // namespace reelwise

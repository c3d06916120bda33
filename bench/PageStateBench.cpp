// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The phone page's frame: the deck's state read as the windows show it and
// written as one JSON message, with a tape of 20 marks, as each frame
// (1/30 s) does while the page is served.
#include <benchmark/benchmark.h>

#include <string>

#include "counter/CounterConstants.h"
#include "deck/TapeDeck.h"
#include "page/PageState.h"

namespace reelwise {
namespace {

void PageStateFrame(benchmark::State& state)
{
    constexpr int Marks = 20;
    constexpr int32_t EventsApart = 500;
    TapeDeck deck;
    for (int i = 0; i < Marks; ++i) {
        deck.StepEvents(EventsApart, cmSigned6);
        deck.AddMark();
    }
    PageGate gate;
    int32_t step = 1;
    for (auto _ : state) {
        deck.StepEvents(step, cmSigned6);  // a count between frames: each frame has news
        step = -step;
        benchmark::DoNotOptimize(gate.Offer(ReadPageState(deck, cmSigned6, Locator::Phase::Winding, true, "Winding")));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(gate.Last().size()));
}
BENCHMARK(PageStateFrame);

}  // namespace
}  // namespace reelwise

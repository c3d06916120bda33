// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstddef>
#include <vector>

#include "sim/Scenario.h"
#include "sim/SimulatedLine.h"

namespace reelwise::sim {

class Deck;

// A scenario played on a deck: each action's key pressed as the one
// before it ends, the deck run on as the caller asks, so that the caller
// can look at the program's figures between (every second, say). After the
// last action the deck keeps its last key.
class ScenarioRun {
public:
    // A wait for the tape to stand or reach its end looks this often (s).
    static constexpr double WaitStep = 0.01;

    ScenarioRun(Deck& deck, std::vector<ScenarioAction> actions);

    // Runs the deck to `seconds`, pressing keys as the actions come.
    void RunUntil(double seconds, const LineSink& sink);
    bool Done() const { return index_ >= actions_.size(); }
    // The action under way (the actions' count once done).
    size_t Action() const { return index_; }

private:
    void Begin();
    bool Ended() const;

    Deck& deck_;
    std::vector<ScenarioAction> actions_;
    size_t index_ = 0;
    double started_ = 0;  // s, the current action's start
};

}  // namespace reelwise::sim

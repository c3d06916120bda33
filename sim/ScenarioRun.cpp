// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "sim/ScenarioRun.h"

#include <algorithm>
#include <utility>

#include "sim/Deck.h"

namespace reelwise::sim {

ScenarioRun::ScenarioRun(Deck& deck, std::vector<ScenarioAction> actions) : deck_(deck), actions_(std::move(actions))
{
    Begin();
}

void ScenarioRun::Begin()
{
    if (Done())
        return;
    started_ = deck_.Now();
    deck_.Command(actions_[index_].command, started_);
}

bool ScenarioRun::Ended() const
{
    const ScenarioAction& action = actions_[index_];
    const DeckTruth truth = deck_.Truth();
    switch (action.until) {
    case ScenarioAction::Until::Time:
        return deck_.Now() >= started_ + action.seconds;
    case ScenarioAction::Until::Standing:
        // The key is taken at the action's start: a tape that stands then
        // and was told to stop is done at once.
        return truth.standing && truth.command == TransportCommand::Stop;
    case ScenarioAction::Until::End:
        if (!truth.standing)
            return false;
        return action.command == TransportCommand::WindBack ? truth.position <= 0 : truth.remaining <= 0;
    }
    return true;
}

void ScenarioRun::RunUntil(double seconds, const LineSink& sink)
{
    while (!Done() && deck_.Now() < seconds) {
        const ScenarioAction& action = actions_[index_];
        double until = action.until == ScenarioAction::Until::Time ? started_ + action.seconds
                                                                   : deck_.Now() + WaitStep;
        deck_.RunUntil(std::min(seconds, until), sink);
        if (Ended()) {
            ++index_;
            Begin();
        } else if (action.until == ScenarioAction::Until::End && deck_.Truth().standing &&
                   deck_.Truth().command == TransportCommand::Stop) {
            // Stopped short of the end by something else: the action is
            // over all the same, or the run would wait for ever.
            ++index_;
            Begin();
        }
    }
    deck_.RunUntil(seconds, sink);
}

}  // namespace reelwise::sim

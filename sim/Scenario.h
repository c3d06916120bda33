// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/Transport.h"

namespace reelwise::sim {

// A user's action: a key held for a time, until the tape stands (a stop
// without a time), or until the tape's end ("to the end": the supply reel
// empty going forward, the take-up empty going back).
struct ScenarioAction {
    enum class Until { Time, Standing, End };
    TransportCommand command = TransportCommand::Stop;
    Until until = Until::Time;
    double seconds = 0;  // for Until::Time

    bool operator==(const ScenarioAction&) const = default;
};

// A scenario read from its text, or why it could not be.
struct Scenario {
    std::vector<ScenarioAction> actions;
    std::string error;  // empty when read
};

// Reads a script of actions, separated by commas (or line ends): each a
// key, then a time in seconds or "to the end"; a stop may have neither.
//   play, pause, stop, forward (wind forward), back (wind back)
//   "play 300, stop, back 5, play 120"  -> Play 300 s, Stop until standing,
//                                          WindBack 5 s, Play 120 s
//   "forward to the end"               -> WindForward until the end
//   "play 3O0"                         -> error: "'3O0' is no number of seconds"
// A word out of place is named in the error.
Scenario ParseScenario(std::string_view text);

// The key's word in a script.
std::string_view CommandWord(TransportCommand command);

}  // namespace reelwise::sim

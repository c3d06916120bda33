// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <optional>
#include <string_view>

#include "sim/Deck.h"

namespace reelwise::sim {

// Two decks to drive, as a locator meets them:
//
// light: a consumer deck with 7" reels (hub 60 mm, 540 m of 35 um tape, the
//   full pack's rim at 85 mm): winds up to 5 m/s, reaches it in some 2 s,
//   and brakes a forward wind of 5 m/s to a stand in 1.5 s (both packs
//   near 63 mm, mid-tape) to 2 s (one full reel); a wind back brakes at
//   80 % of that. Its keys act 20 ms after they are pressed.
// heavy: a studio deck with 10.5" NAB reels (hub 101.6 mm, 762 m of 52 um
//   tape, the full pack's rim near 123 mm): slower to speed (1.2 m/s^2),
//   winds up to 9 m/s, and brakes it over 3.3 s (mid-tape) to 4.3 s (one
//   full reel) forward, a wind back at 75 % of that; its solenoids act
//   45 ms after a key, and it ignores play or a wind the other way within
//   300 ms of a stop.
// Both play at 19.05 cm/s and count on a 37.9 mm roller.
Deck::Settings LightDeck();
Deck::Settings HeavyDeck();

// A deck by its name, "light" or "heavy"; nothing for another name.
std::optional<Deck::Settings> DeckKind(std::string_view name);

}  // namespace reelwise::sim

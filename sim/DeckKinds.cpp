// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "sim/DeckKinds.h"

namespace reelwise::sim {

Deck::Settings LightDeck()
{
    Deck::Settings settings;
    settings.transport.windOmega = 100;          // rad/s
    settings.transport.windCap = 5e6;            // um/s
    settings.transport.windAcceleration = 2.5e6; // um/s^2
    // 3.5 m/s^2 at a 60 mm pack: 2.5 m/s^2 at 85 mm (one full reel), 3.3
    // at 63 mm (both half full).
    settings.transport.windBraking = 3.5e6;
    settings.transport.brakingRadius = 60000;
    settings.transport.backBrakingPercent = 80;
    settings.supply.hubDiameter = 60000;
    settings.supply.length = 540e6;
    settings.supply.pitch = 35;
    settings.takeupHubDiameter = 60000;
    settings.keyLagSeconds = 0.020;
    return settings;
}

Deck::Settings HeavyDeck()
{
    Deck::Settings settings;
    // A forward wind starts at 120 rad/s x 50.8 mm x (1 - 0.1 x 50.8 / 123)
    // = 5.8 m/s and reaches the cap as the packs even out.
    settings.transport.windOmega = 120;
    settings.transport.windCap = 9e6;
    settings.transport.windAcceleration = 1.2e6;
    // 2.6 m/s^2 at a 100 mm pack: 2.1 at 123 mm, 2.76 at 94 mm.
    settings.transport.windBraking = 2.6e6;
    settings.transport.brakingRadius = 100000;
    settings.transport.backBrakingPercent = 75;
    settings.supply.hubDiameter = 101600;
    settings.supply.length = 762e6;
    settings.supply.pitch = 52;
    settings.takeupHubDiameter = 101600;
    settings.keyLagSeconds = 0.045;
    settings.pauseAfterStopSeconds = 0.3;
    return settings;
}

std::optional<Deck::Settings> DeckKind(std::string_view name)
{
    if (name == "light")
        return LightDeck();
    if (name == "heavy")
        return HeavyDeck();
    return std::nullopt;
}

}  // namespace reelwise::sim

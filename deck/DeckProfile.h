// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>

namespace reelwise {

// The keys of a deck's remote socket that the board may press. Record is
// none of them: the board never records.
enum class DeckKey { Stop, Play, Pause, WindForward, WindBack };

// How a deck takes its remote keys and how it moves slowly, kept in the
// settings file. The first three are the board's wiring (what it drives on
// its pins); the rest is what the locator must respect.
struct DeckProfile {
    // How the deck approaches a place once its tape stands near it: by
    // playing into it (a deck with a capstan), or by short wind pulses
    // either way (a deck with no slow speed).
    enum class Approach { Play, Pulses };

    static constexpr int MinPulseMs = 10;
    static constexpr int MaxPulseMs = 1000;
    static constexpr int MaxPauseAfterStopMs = 5000;

    int pulseMs = 100;             // a momentary key's press (ms)
    bool activeLow = false;        // the board pulls its output low to press
    bool held = false;             // the deck wants a key held while its function runs (latching)
    int pauseAfterStopMs = 0;      // after stop, before play or a wind the other way (ms)
    Approach approach = Approach::Play;
    int approachPulseMs = 80;      // Pulses: one short wind (ms)

    bool operator==(const DeckProfile&) const = default;
};

}  // namespace reelwise

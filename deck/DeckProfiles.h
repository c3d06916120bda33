// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "deck/DeckProfile.h"
#include "deck/Locator.h"

namespace reelwise {

// What the program keeps of a deck it drives: how it takes its keys and
// moves slowly, how it brakes as the locator learned it, and how close a
// landing must come to be done.
struct DeckSettings {
    DeckProfile profile;
    Locator::Braking braking;
    int64_t toleranceEvents = 1;  // a landing within this many events is done
    // Going to the tape's end stands this far before it (whole metres): the
    // leader to thread, and room for the reel's figure to be off by a turn
    // or two, beside the locator's own metre before the end.
    int64_t endMarginMetres = 5;

    bool operator==(const DeckSettings&) const = default;
};

// Profiles for the common kinds of deck, each with a line that tells a
// user which is theirs. Their order is the order a list shows them in.
struct DeckPreset {
    std::string_view name;
    std::string_view description;
    DeckProfile profile;
};
std::span<const DeckPreset> DeckPresets();
// The preset of this name; none for a name no preset has.
const DeckPreset* FindDeckPreset(std::string_view name);

// One value of DeckSettings as the settings file and an editor name it: its
// key in the file's [Deck] section, what it is for a person, its unit, and
// its range. Each is a whole number in its unit; a value with words (the
// approach: "Play", "Pulses") is written as its word, the first word being
// `min`. The braking, which the locator learns as fractions, is kept
// rounded to the unit and held to the range.
//   PulseMs=100  ActiveLow=0  Held=0  PauseAfterStopMs=0  Approach=Play  ApproachPulseMs=80
//   BrakeLagMs=50  BrakeForward=2000  BrakeBack=2000  StopsLearned=0  Tolerance=1  EndMarginM=5
struct DeckField {
    std::string_view key;
    std::string_view what;  // "a key's press"
    std::string_view unit;  // "ms", "events", "events/s^2", or empty
    int64_t min = 0;
    int64_t max = 0;
    std::span<const std::string_view> words;  // empty: a number
    int64_t (*get)(const DeckSettings&) = nullptr;
    void (*set)(DeckSettings&, int64_t) = nullptr;
    // The locator learns it from the deck's stops: an editor shows it and
    // may set it back to its default, but a typed guess would only mislead
    // the next landings.
    bool learned = false;

    // The value's text as the file has it: "100", "Pulses".
    std::string Text(int64_t value) const;
    // "10 to 1000 ms", "Play or Pulses", "0 or 1".
    std::string Range() const;
};
// Every value, in the order an editor shows them.
std::span<const DeckField> DeckFields();

// A value's text as the settings file has it, read: the value and, where it
// is not the value as written (a text that is no value, or one outside the
// range), why, ending in what it reads as instead: the default's value. An
// empty text is a value not given: the default, without a word.
//   "250" -> 250     "5000" (PulseMs) -> 100, "outside 10 to 1000 ms; read as 100"
//   "pulses" (Approach) -> 1    "fast" (Approach) -> 0, "neither Play nor Pulses; read as Play"
//   "x" (PulseMs) -> 100, "no whole number; read as 100"    "2" (Held) -> 0, "neither 0 nor 1; read as 0"
struct DeckFieldReading {
    int64_t value = 0;
    std::string refusal;  // empty: read as written
};
DeckFieldReading ReadDeckField(const DeckField& field, std::string_view text);

// Values a user typed, by their keys, checked in the table's order and put
// into `from`. Blanks around a text are nothing. The first that is empty,
// not a value, or out of its range is named, with why, and nothing is put;
// so is a key that names no value.
//   {{"PulseMs", "50"}} -> PulseMs 50
//   {{"PulseMs", "5"}} -> bad "PulseMs": "A key's press must be 10 to 1000 ms, not 5."
struct DeckTyping {
    DeckSettings settings;
    std::string badKey;   // empty: every value was taken
    std::string problem;  // for the user, with the range to type
    bool Taken() const { return badKey.empty(); }
};
DeckTyping TypeDeckValues(const DeckSettings& from, const std::vector<std::pair<std::string, std::string>>& typed);

}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The deck's profiles: the presets for common decks, the table of values
// that the settings file and an editor share, and the check of typed values.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "deck/DeckProfiles.h"

namespace reelwise {
namespace {

// Each preset as a user picks it by name: what its deck needs, the rest the
// common deck's (100 ms presses, active high, momentary, played into place).
TEST(DeckPresets, EachCommonDeckHasItsProfile)
{
    using Approach = DeckProfile::Approach;
    const struct {
        const char* name;
        int pulseMs;
        bool held;
        int pauseAfterStopMs;
        Approach approach;
    } cases[] = {
        {"Consumer deck, momentary keys", 100, false, 0, Approach::Play},
        {"Studio deck, momentary remote", 50, false, 0, Approach::Play},
        {"Latching remote (held keys)", 100, true, 0, Approach::Play},
        {"Deck with no slow speed (wind pulses)", 100, false, 0, Approach::Pulses},
        {"Deck that needs a pause after stop", 100, false, 2000, Approach::Play},
    };
    ASSERT_EQ(DeckPresets().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        const DeckPreset* preset = FindDeckPreset(c.name);
        ASSERT_NE(preset, nullptr);
        EXPECT_EQ(preset, &DeckPresets()[i]);  // listed in this order
        EXPECT_EQ(preset->profile.pulseMs, c.pulseMs);
        EXPECT_FALSE(preset->profile.activeLow);
        EXPECT_EQ(preset->profile.held, c.held);
        EXPECT_EQ(preset->profile.pauseAfterStopMs, c.pauseAfterStopMs);
        EXPECT_EQ(preset->profile.approach, c.approach);
        EXPECT_EQ(preset->profile.approachPulseMs, 80);
        // One line for the user, ending as a sentence does.
        EXPECT_FALSE(preset->description.empty());
        EXPECT_EQ(preset->description.find('\n'), std::string_view::npos);
        EXPECT_EQ(preset->description.back(), '.');
        // Every value within what the settings file takes.
        DeckSettings settings;
        settings.profile = preset->profile;
        for (const DeckField& field : DeckFields()) {
            const int64_t value = field.get(settings);
            EXPECT_GE(value, field.min) << field.key;
            EXPECT_LE(value, field.max) << field.key;
        }
    }
    EXPECT_EQ(FindDeckPreset("Consumer deck"), nullptr);
}

// Every value of the table is its own: its bounds put and got back, written
// and read back, through its own member of the settings alone.
TEST(DeckFields, EachValueReachesItsOwnMemberAndBackWithinItsBounds)
{
    std::set<std::string_view> keys;
    for (const DeckField& field : DeckFields()) {
        SCOPED_TRACE(field.key);
        EXPECT_TRUE(keys.insert(field.key).second);  // no key twice
        EXPECT_LT(field.min, field.max);
        const int64_t fallback = field.get(DeckSettings{});
        EXPECT_GE(fallback, field.min);
        EXPECT_LE(fallback, field.max);
        for (const int64_t value : {field.min, field.max}) {
            DeckSettings settings;
            field.set(settings, value);
            EXPECT_EQ(field.get(settings), value);
            const DeckFieldReading read = ReadDeckField(field, field.Text(value));
            EXPECT_EQ(read.value, value);
            EXPECT_EQ(read.refusal, "");
            // No other value moved.
            for (const DeckField& other : DeckFields()) {
                if (other.key != field.key) {
                    EXPECT_EQ(other.get(settings), other.get(DeckSettings{})) << other.key;
                }
            }
        }
        EXPECT_NE(ReadDeckField(field, std::to_string(field.max + 1)).refusal, "");
        EXPECT_NE(ReadDeckField(field, std::to_string(field.min - 1)).refusal, "");
    }
}

// The values an editor shows but does not type are the braking the locator
// learns, and only those: a value is learned where putting it moves the
// braking and nothing else of the settings.
TEST(DeckFields, TheLearnedValuesAreTheBrakingAlone)
{
    for (const DeckField& field : DeckFields()) {
        SCOPED_TRACE(field.key);
        const DeckSettings defaults;
        DeckSettings moved;
        field.set(moved, field.get(defaults) == field.max ? field.min : field.max);
        const bool brakingAlone = moved.braking != defaults.braking && moved.profile == defaults.profile &&
                                  moved.toleranceEvents == defaults.toleranceEvents &&
                                  moved.endMarginMetres == defaults.endMarginMetres;
        EXPECT_EQ(field.learned, brakingAlone);
    }
}

// Typed values are checked in the table's order; the first one empty, no
// value or out of range is named with its range, and none is put.
TEST(DeckTyping, TheFirstValueOutOfRangeIsNamed)
{
    using Typed = std::vector<std::pair<std::string, std::string>>;
    DeckSettings from;
    from.profile.pulseMs = 70;
    const auto with = [&from](auto change) {
        DeckSettings settings = from;
        change(settings);
        return settings;
    };
    const struct {
        const char* what;
        Typed typed;
        DeckSettings settings;  // as taken
        const char* badKey;
        const char* problem;
    } cases[] = {
        {"nothing typed", {}, from, "", ""},
        {"a press", {{"PulseMs", "50"}}, with([](DeckSettings& s) { s.profile.pulseMs = 50; }), "", ""},
        {"blanks around it", {{"PulseMs", " 50\t"}}, with([](DeckSettings& s) { s.profile.pulseMs = 50; }), "", ""},
        {"the approach by its word", {{"Approach", "pulses"}},
         with([](DeckSettings& s) { s.profile.approach = DeckProfile::Approach::Pulses; }), "", ""},
        {"the braking in its units", {{"BrakeLagMs", "45"}, {"BrakeForward", "3000"}},
         with([](DeckSettings& s) {
             s.braking.lagSeconds = 0.045;
             s.braking.forwardDecel = 3000;
         }),
         "", ""},
        {"every switch", {{"ActiveLow", "1"}, {"Held", "1"}, {"Tolerance", "0"}},
         with([](DeckSettings& s) {
             s.profile.activeLow = true;
             s.profile.held = true;
             s.toleranceEvents = 0;
         }),
         "", ""},
        {"a press too short", {{"PulseMs", "5"}}, from, "PulseMs", "A key's press must be 10 to 1000 ms, not 5."},
        {"a press too long", {{"PulseMs", "1001"}}, from, "PulseMs", "A key's press must be 10 to 1000 ms, not 1001."},
        {"the first in the table's order", {{"Tolerance", "5000"}, {"PulseMs", "5"}}, from, "PulseMs",
         "A key's press must be 10 to 1000 ms, not 5."},
        {"none put when one is bad", {{"PulseMs", "50"}, {"Tolerance", "-1"}}, from, "Tolerance",
         "A landing's tolerance must be 0 to 1000 events, not -1."},
        {"no number", {{"PauseAfterStopMs", "2 s"}}, from, "PauseAfterStopMs",
         "The pause after stop must be 0 to 5000 ms, not 2 s."},
        {"a word no approach has", {{"Approach", "slow"}}, from, "Approach",
         "The way into a place must be Play or Pulses, not slow."},
        {"a switch", {{"Held", "yes"}}, from, "Held", "A key held while its function runs must be 0 or 1, not yes."},
        {"empty", {{"PulseMs", "  "}}, from, "PulseMs", "A key's press is not given: type 10 to 1000 ms."},
        {"a long text cut short", {{"BrakeBack", std::string(100, '9')}}, from, "BrakeBack",
         "The braking of a wind back must be 1 to 1000000 events/s^2, not 999999999999999999999999...."},
        {"a key of no value", {{"PulseMs", "50"}, {"Speed", "5"}}, from, "Speed", "No value of the deck is named \"Speed\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DeckTyping typing = TypeDeckValues(from, c.typed);
        EXPECT_EQ(typing.badKey, c.badKey);
        EXPECT_EQ(typing.problem, c.problem);
        EXPECT_EQ(typing.Taken(), *c.badKey == '\0');
        EXPECT_EQ(typing.settings, c.settings);
    }
}

}  // namespace
}  // namespace reelwise

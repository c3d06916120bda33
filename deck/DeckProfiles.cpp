// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "deck/DeckProfiles.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace reelwise {
namespace {

// Keeps the deck's settings as one table of fields, each with its range, its wording and a getter
// and setter that turn a settings value into a whole number and back. Two readers work from that
// table. ReadDeckField takes one text leniently and falls back to the default with a note, while
// TypeDeckValues takes a set of typed texts strictly and applies either all of them or none. Both
// trim and parse through the same helpers, so they agree on what counts as a value. A separate
// constant table holds the named presets, each a default profile with at most one value changed.
constexpr double MillisecondsPerSecond = 1000;
constexpr int64_t MaxBrakeLagMs = 1000;
// Braking in events/s^2: a 37.9 mm roller gives 0.168 events a millimetre,
// so a million is some 6000 m/s^2, beyond any deck's stop, and 1 a tape
// that barely slows.
constexpr int64_t MinDecel = 1;
constexpr int64_t MaxDecel = 1'000'000;
constexpr int64_t MaxToleranceEvents = 1000;  // 50 turns of the roller
// The end's margin: below 2 m the locator's own stop before the end (1 m
// and the coast's error) would come first; 1000 m is a whole reel.
constexpr int64_t MinEndMarginMetres = 2;
constexpr int64_t MaxEndMarginMetres = 1000;
// The setter narrows the count to int, so the ceiling is the largest 32-bit value.
constexpr int64_t MaxStops = std::numeric_limits<int32_t>::max();

// The Approach field views this array rather than copying it, so it must have static storage. A
// word's index is the stored value: Play is 0, Pulses is 1.
constexpr std::array<std::string_view, 2> ApproachWords = {"Play", "Pulses"};
static_assert(static_cast<int>(DeckProfile::Approach::Play) == 0 && static_cast<int>(DeckProfile::Approach::Pulses) == 1,
              "an approach's word is the one at its value");

// A learned fraction kept as a whole number of its unit, held to the range;
// a value that is no number (never learned so) is the default's.
int64_t Rounded(double value, int64_t min, int64_t max, double fallback)
{
    // A NaN would pass through clamp unchanged, and llround has no defined result for it. Infinity
    // also takes the fallback here, not the nearest end of the range.
    if (!std::isfinite(value))
        value = fallback;
    // Clamping comes before rounding, so a huge finite value cannot overflow llround. With a range
    // of 1 to 1000000, 0.3 gives 1 and 1234.5 gives 1235, as halves round away from zero.
    const double held = std::clamp(value, static_cast<double>(min), static_cast<double>(max));
    return std::llround(held);
}

const Locator::Braking DefaultBraking{};

constexpr DeckProfile Consumer()
{
    return {};
}
constexpr DeckProfile Studio()
{
    DeckProfile p;
    p.pulseMs = 50;
    return p;
}
constexpr DeckProfile Latching()
{
    DeckProfile p;
    p.held = true;
    return p;
}
// The length of the wind pulse stays at the profile's default of 80 ms, which the preset's
// description quotes.
constexpr DeckProfile NoSlowSpeed()
{
    DeckProfile p;
    p.approach = DeckProfile::Approach::Pulses;
    return p;
}
constexpr DeckProfile PauseAfterStop()
{
    DeckProfile p;
    p.pauseAfterStopMs = 2000;
    return p;
}

// The descriptions repeat numbers held in the profiles, some of them DeckProfile's defaults (100
// ms, 80 ms). Change a default and the text here must follow. FindDeckPreset looks a preset up by
// its name, so a renamed one is no longer found under the old name.
constexpr std::array<DeckPreset, 5> Presets = {{
    {"Consumer deck, momentary keys",
     "Remote keys pressed for 100 ms, the output high; plays into a place.", Consumer()},
    {"Studio deck, momentary remote",
     "A studio machine's remote that takes a 50 ms press; plays into a place.", Studio()},
    {"Latching remote (held keys)",
     "A remote that wants a key held while its function runs: held until the next key, stop releases it.",
     Latching()},
    {"Deck with no slow speed (wind pulses)",
     "Reaches a place by short wind pulses of 80 ms either way, for a deck that cannot play into it.",
     NoSlowSpeed()},
    {"Deck that needs a pause after stop",
     "Waits 2 s after stop before play or a wind the other way, for transports that must come to rest.",
     PauseAfterStop()},
}};

// The order of the entries matters: TypeDeckValues checks in this order, and so reports the first
// bad value by table position. The setters store or cast without checking, so the range must be
// tested before a call. Getters of the profile return the value as it stands; the others hold it
// to the range. The closing flag is true for the four values of the braking.
const std::array<DeckField, 12> Fields = {{
    {"PulseMs", "a key's press", "ms", DeckProfile::MinPulseMs, DeckProfile::MaxPulseMs, {},
     [](const DeckSettings& s) -> int64_t { return s.profile.pulseMs; },
     [](DeckSettings& s, int64_t v) { s.profile.pulseMs = static_cast<int>(v); }, false},
    {"ActiveLow", "an output pressed by pulling it low", "", 0, 1, {},
     [](const DeckSettings& s) -> int64_t { return s.profile.activeLow ? 1 : 0; },
     [](DeckSettings& s, int64_t v) { s.profile.activeLow = v != 0; }, false},
    {"Held", "a key held while its function runs", "", 0, 1, {},
     [](const DeckSettings& s) -> int64_t { return s.profile.held ? 1 : 0; },
     [](DeckSettings& s, int64_t v) { s.profile.held = v != 0; }, false},
    {"PauseAfterStopMs", "the pause after stop", "ms", 0, DeckProfile::MaxPauseAfterStopMs, {},
     [](const DeckSettings& s) -> int64_t { return s.profile.pauseAfterStopMs; },
     [](DeckSettings& s, int64_t v) { s.profile.pauseAfterStopMs = static_cast<int>(v); }, false},
    {"Approach", "the way into a place", "", 0, 1, ApproachWords,
     [](const DeckSettings& s) -> int64_t { return static_cast<int64_t>(s.profile.approach); },
     [](DeckSettings& s, int64_t v) { s.profile.approach = static_cast<DeckProfile::Approach>(v); }, false},
    {"ApproachPulseMs", "a wind pulse", "ms", DeckProfile::MinPulseMs, DeckProfile::MaxPulseMs, {},
     [](const DeckSettings& s) -> int64_t { return s.profile.approachPulseMs; },
     [](DeckSettings& s, int64_t v) { s.profile.approachPulseMs = static_cast<int>(v); }, false},
    {"BrakeLagMs", "the stop's lag", "ms", 0, MaxBrakeLagMs, {},
     [](const DeckSettings& s) {
         // Kept in whole milliseconds: 0.1234 s reads as 123 and is set back as 0.123 s, so a
         // round trip can lose up to half a millisecond.
         return Rounded(s.braking.lagSeconds * MillisecondsPerSecond, 0, MaxBrakeLagMs,
                        DefaultBraking.lagSeconds * MillisecondsPerSecond);
     },
     [](DeckSettings& s, int64_t v) { s.braking.lagSeconds = static_cast<double>(v) / MillisecondsPerSecond; }, true},
    {"BrakeForward", "the braking of a forward wind", "events/s^2", MinDecel, MaxDecel, {},
     [](const DeckSettings& s) {
         // The lower bound of 1 means a tiny or negative deceleration never comes out as zero or
         // less.
         return Rounded(s.braking.forwardDecel, MinDecel, MaxDecel, DefaultBraking.forwardDecel);
     },
     [](DeckSettings& s, int64_t v) { s.braking.forwardDecel = static_cast<double>(v); }, true},
    {"BrakeBack", "the braking of a wind back", "events/s^2", MinDecel, MaxDecel, {},
     [](const DeckSettings& s) { return Rounded(s.braking.backDecel, MinDecel, MaxDecel, DefaultBraking.backDecel); },
     [](DeckSettings& s, int64_t v) { s.braking.backDecel = static_cast<double>(v); }, true},
    {"StopsLearned", "the stops the braking was learned from", "", 0, MaxStops, {},
     [](const DeckSettings& s) -> int64_t { return std::max(s.braking.stopsLearned, 0); },
     [](DeckSettings& s, int64_t v) { s.braking.stopsLearned = static_cast<int>(v); }, true},
    {"Tolerance", "a landing's tolerance", "events", 0, MaxToleranceEvents, {},
     [](const DeckSettings& s) { return std::clamp(s.toleranceEvents, int64_t{0}, MaxToleranceEvents); },
     [](DeckSettings& s, int64_t v) { s.toleranceEvents = v; }, false},
    {"EndMarginM", "the tape kept before the end", "m", MinEndMarginMetres, MaxEndMarginMetres, {},
     [](const DeckSettings& s) {
         return std::clamp(s.endMarginMetres, MinEndMarginMetres, MaxEndMarginMetres);
     },
     [](DeckSettings& s, int64_t v) { s.endMarginMetres = v; }, false},
}};

// Strips spaces and tabs only; a carriage return stays and makes a number unreadable. The result
// views the caller's text and must not outlive it.
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Folds only A to Z, independent of the locale. The sizes are compared first, so std::equal cannot
// run past the end of b.
bool SameWord(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// The value a text names, within the field's range or not; none for a text
// that is no value of its kind.
std::optional<int64_t> ValueOf(const DeckField& field, std::string_view text)
{
    // A field with words takes nothing but its words: "1" is no value for Approach, though 1 is
    // what gets stored for Pulses.
    if (!field.words.empty()) {
        for (size_t i = 0; i < field.words.size(); ++i) {
            if (SameWord(text, field.words[i]))
                return field.min + static_cast<int64_t>(i);
        }
        return std::nullopt;
    }
    int64_t value = 0;
    // from_chars takes a minus sign but no plus and no leading space. It stops at the first
    // character that does not fit, so the test of end turns away "12a" and "5.0". Digits too large
    // for 64 bits give an error and count as no value.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A typed text as a message shows it: a long one cut short.
std::string Shown(std::string_view text)
{
    constexpr size_t MaxShown = 24;  // bytes; the longest value takes 10
    if (text.size() <= MaxShown)
        return std::string(text);
    // Here the text has more than 24 bytes, so text[24] exists. If it is a continuation byte, the
    // cut moves back to the character's lead byte and drops the whole character: with a two-byte
    // character at 23 and 24, 23 bytes remain.
    size_t end = MaxShown;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;  // not inside a UTF-8 character
    return std::string(text.substr(0, end)) + "...";
}

std::string Capitalised(std::string_view text)
{
    std::string out(text);
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z')
        out[0] = static_cast<char>(out[0] - 'a' + 'A');
    return out;
}

}  // namespace

std::span<const DeckPreset> DeckPresets()
{
    return Presets;
}

// The match is exact, case included, unlike the words of a field. The pointer leads into the
// static table, so the caller must not free it; null means no such preset.
const DeckPreset* FindDeckPreset(std::string_view name)
{
    for (const DeckPreset& preset : Presets) {
        if (preset.name == name)
            return &preset;
    }
    return nullptr;
}

// The range test guards the index into the words; a value outside it is shown as a plain number
// instead.
std::string DeckField::Text(int64_t value) const
{
    if (!words.empty() && value >= min && value <= max)
        return std::string(words[static_cast<size_t>(value - min)]);
    return std::to_string(value);
}

std::string DeckField::Range() const
{
    if (!words.empty()) {
        std::string range;
        // Two words give "Play or Pulses"; three would give commas up to a final "or".
        for (size_t i = 0; i < words.size(); ++i)
            range += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + std::string(words[i]);
        return range;
    }
    // Switches have no words of their own, so their two values are named rather than written as a
    // span. Others read like "10 to 1000 ms".
    if (min == 0 && max == 1)
        return "0 or 1";
    return std::to_string(min) + " to " + std::to_string(max) + (unit.empty() ? "" : " " + std::string(unit));
}

std::span<const DeckField> DeckFields()
{
    return Fields;
}

// Never fails: the caller gets a usable value in every case, and a non-empty note only where the
// text was present but not accepted. An empty text quietly means the default.
DeckFieldReading ReadDeckField(const DeckField& field, std::string_view text)
{
    const int64_t fallback = field.get(DeckSettings{});
    text = Trimmed(text);
    if (text.empty())
        return {fallback, {}};
    const std::optional<int64_t> value = ValueOf(field, text);
    if (value && *value >= field.min && *value <= field.max)
        return {*value, {}};
    // The two-value case below is tested before the others, so "yes" for Held is told "neither 0
    // nor 1" rather than "no whole number".
    const std::string readAs = "; read as " + field.Text(fallback);
    // A choice of two names both: "neither Play nor Pulses", "neither 0 nor 1".
    if (field.max - field.min == 1)
        return {fallback, "neither " + field.Text(field.min) + " nor " + field.Text(field.max) + readAs};
    if (!value)
        return {fallback, "no whole number" + readAs};
    // Only a number that parsed gets here: 5 for PulseMs gives "outside 10 to 1000 ms", followed
    // by the value used.
    return {fallback, "outside " + field.Range() + readAs};
}

// Fields not typed keep their value in from. On a failure the result carries the offending key, a
// sentence for the user, and from unchanged.
DeckTyping TypeDeckValues(const DeckSettings& from, const std::vector<std::pair<std::string, std::string>>& typed)
{
    DeckTyping result{from, {}, {}};
    for (const auto& entry : typed) {
        const std::string& key = entry.first;
        // All keys are checked before any value, so an unknown key is reported even when a value
        // is bad too. Keys must match exactly, case included.
        const bool known =
            std::any_of(Fields.begin(), Fields.end(), [&key](const DeckField& field) { return field.key == key; });
        if (!known) {
            result.badKey = key;
            result.problem = "No value of the deck is named \"" + key + "\".";
            result.settings = from;
            return result;
        }
    }
    for (const DeckField& field : Fields) {
        // No break after a match: a key typed twice has both texts checked, and the later one
        // wins.
        for (const auto& [key, text] : typed) {
            if (key != field.key)
                continue;
            const std::string_view value = Trimmed(text);
            // An empty text is an error here, where ReadDeckField would take the default.
            const std::optional<int64_t> number = value.empty() ? std::nullopt : ValueOf(field, value);
            if (!number || *number < field.min || *number > field.max) {
                result.badKey = key;
                // For example, 5 typed for PulseMs gives "A key's press must be 10 to 1000 ms, not
                // 5."
                result.problem = value.empty() ? Capitalised(field.what) + " is not given: type " + field.Range() + "."
                                               : Capitalised(field.what) + " must be " + field.Range() + ", not " +
                                                     Shown(value) + ".";
                // Fields earlier in the table may already be set in the result, so it is put back
                // whole; otherwise a refused entry would leave half the values changed.
                result.settings = from;
                return result;
            }
            field.set(result.settings, *number);
        }
    }
    return result;
}

}  // namespace reelwise

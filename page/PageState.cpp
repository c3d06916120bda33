// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "page/PageState.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "counter/CounterText.h"
#include "deck/TapeDeck.h"
#include "tape/TapeMarks.h"
#include "tape/TapeTexts.h"

namespace reelwise {
namespace {

// Turns the deck's present figures into one JSON message for the phone page and holds it back
// while it repeats the last one. ReadPageState gathers what the deck, its counter and its marks
// say into a PageState, PageJson writes that out through JsonString and JsonNumber, and
// PageGate::Offer compares the result with the text it kept. That kept text is what carries over
// from one offer to the next.
constexpr double MicrometresPerCentimetre = 1e4;

// The length of the UTF-8 sequence that starts at `at`, 0 where the bytes
// there are no well-formed sequence (a stray continuation byte, an overlong
// form, a surrogate, beyond U+10FFFF, cut short).
size_t SequenceLength(const std::string& text, size_t at)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range, narrowed for the forms excluded
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;   // overlong
        if (lead == 0xED)
            high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;   // overlong
        if (lead == 0xF4)
            high = 0x8F;  // beyond U+10FFFF
    } else {
        // 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could only begin overlong forms,
        // and 0xF5 upward would pass U+10FFFF.
        return 0;
    }
    // Has to come before the checks below, which read as far as at + length - 1.
    if (at + length > text.size())
        return 0;
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    // Only the second byte has a narrowed range; the third and fourth may be anything from 0x80 to
    // 0xBF.
    for (size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    }
    return length;
}

std::string JsonNumber(std::optional<double> value)
{
    // JSON has no spelling for NaN or infinity, so they go out like a missing value.
    if (!value || !std::isfinite(*value))
        return "null";
    char text[40];
    // Four decimals: a speed in cm/s and a drift in percent need two; the
    // rest keeps a reader's rounding out of the page's.
    std::snprintf(text, sizeof text, "%.4f", *value);
    return text;
}

}  // namespace

std::string JsonString(const std::string& text)
{
    std::string json = "\"";
    json.reserve(text.size() + 2);
    size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x80) {
            const size_t length = SequenceLength(text, at);
            if (length == 0) {
                json += "\xEF\xBF\xBD";  // U+FFFD for the one byte, and on with the next
                // Skipping a single byte keeps what follows a broken sequence: 0xC3 followed by
                // '(' gives U+FFFD and then '('.
                ++at;
            } else {
                json.append(text, at, length);
                at += length;
            }
            continue;
        }
        switch (byte) {
        case '"':
            json += "\\\"";
            break;
        case '\\':
            json += "\\\\";
            break;
        case '\n':
            json += "\\n";
            break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(byte));
                json += escaped;
            } else {
                json += static_cast<char>(byte);
            }
        }
        ++at;
    }
    return json + "\"";
}

std::string RemainingLine(const TapeDeck& deck)
{
    const std::optional<RemainingTape> left = deck.Remaining();
    std::string text = left ? LengthLine(*left) : std::string();
    if (deck.Reel().Present()) {
        const ReelEstimate estimate = deck.ReelRemaining();
        const std::string reelText = ReelLine(estimate, deck.CounterState().FSpeed, deck.TapePlan().recordingTenths);
        // || binds tighter than ?:, so a Known reel estimate replaces the length's text, while in
        // any other state it is appended after "; ", or stands alone where there is no such text.
        text = estimate.state == ReelEstimate::State::Known || text.empty() ? reelText : text + "; " + reelText;
    }
    return text;
}

PageState ReadPageState(const TapeDeck& deck, int mode, Locator::Phase phase, bool driving, std::string locatorLine)
{
    PageState state;
    const Counter& counter = deck.CounterState();
    state.display = CounterText(mode, counter.FReading);
    const SpeedReading reading = deck.Speed();
    state.speed = SpeedLine(reading);
    if (reading.measured) {
        // 190300 micrometres per second give 19.03 cm/s.
        state.centimetresPerSecond = reading.micrometresPerSecond / MicrometresPerCentimetre;
        // In any other motion the speed is still given, but the drift stays empty and PageJson
        // writes null.
        if (reading.motion == TapeMotion::Playing)
            state.driftPercent = reading.deviationPercent;
    }
    const TapeMarks& tape = deck.Marks();
    for (const Mark& mark : tape.Marks()) {
        // The reading can be missing while the distance is still worked out, so "-" stands in for
        // the counter text alone.
        const std::optional<int32_t> at = deck.ReadingAt(mark.events, mode);
        const Distance distance = DistanceBetween(tape.Here(), mark.events, counter.FDiameter, counter.FSpeed);
        state.marks.push_back({mark.id, mark.name, at ? CounterText(mode, *at) : "-", SignedMetresText(distance.metrage),
                               SignedTimeText(distance.tenths)});
    }
    state.remaining = RemainingLine(deck);
    state.phase = phase;
    state.driving = driving;
    state.locatorLine = std::move(locatorLine);
    return state;
}

std::string PageJson(const PageState& state)
{
    std::string json = "{\"type\":\"state\",\"display\":" + JsonString(state.display);
    json += ",\"speed\":{\"text\":" + JsonString(state.speed) + ",\"cms\":" + JsonNumber(state.centimetresPerSecond) +
            ",\"drift\":" + JsonNumber(state.driftPercent) + "}";
    json += ",\"marks\":[";
    for (size_t i = 0; i < state.marks.size(); ++i) {
        const PageMark& mark = state.marks[i];
        // A comma goes before each mark but the first, so a deck without marks gives a plain [].
        if (i > 0)
            json += ",";
        json += "{\"id\":" + std::to_string(mark.id) + ",\"name\":" + JsonString(mark.name) +
                ",\"counter\":" + JsonString(mark.counter) + ",\"metres\":" + JsonString(mark.metres) +
                ",\"time\":" + JsonString(mark.time) + "}";
    }
    json += "],\"remaining\":" + JsonString(state.remaining);
    json += ",\"locator\":{\"state\":" + JsonString(PhaseName(state.phase)) +
            ",\"driving\":" + (state.driving ? "true" : "false") + ",\"message\":" + JsonString(state.locatorLine) + "}}";
    return json;
}

std::optional<std::string> PageGate::Offer(const PageState& state)
{
    std::string json = PageJson(state);
    // Texts are compared, not states, so a change lost in the four decimals sends nothing: speeds
    // of 19.03001 and 19.03002 both read 19.0300. last_ starts empty and PageJson's text never is,
    // so the first offer goes out.
    if (json == last_)
        return std::nullopt;
    last_ = json;
    return json;
}

}  // namespace reelwise

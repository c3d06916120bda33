// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "deck/Locator.h"

namespace reelwise {

class TapeDeck;

// What the phone page shows: the figures of the main window and of the
// Tape window, as those windows write them, so that the page and the
// windows never disagree about a digit. Every text is the windows' own.
struct PageMark {
    int32_t id = 0;
    std::string name;
    std::string counter;   // the counter's reading at the mark: "0:12:34", "-" where none
    std::string metres;    // from here: "+12.345 m"
    std::string time;      // playing time from here: "+0:20:34.5", "-" where none

    bool operator==(const PageMark&) const = default;
};

struct PageState {
    std::string display;                   // the main window's time field: "0:12:34.5"
    std::string speed;                     // the meter's line: "19.03 cm/s  -0.11 % +-0.05 %"
    std::optional<double> centimetresPerSecond;  // measured speed, negative back; none until measured
    std::optional<double> driftPercent;    // from the deck's speed while playing; none otherwise
    std::vector<PageMark> marks;           // in the Tape window's order
    std::string remaining;                 // the Tape window's "Remains" line
    Locator::Phase phase = Locator::Phase::Idle;
    bool driving = false;                  // the locator holds the deck
    std::string locatorLine;               // the Tape window's drive line

    bool operator==(const PageState&) const = default;
};

// The state as the windows show it now: the deck in the main window's
// mode, and the locator's phase and line as DeckDriving tells them.
PageState ReadPageState(const TapeDeck& deck, int mode, Locator::Phase phase, bool driving,
                        std::string locatorLine);

// The Tape window's "Remains" line: what the tape's length gives, and with
// a reel sensor what the supply reel measures (alone once it is known).
// Empty where neither tells anything.
std::string RemainingLine(const TapeDeck& deck);

// One message for the page, a JSON object on one line:
//   {"type":"state","display":"0:00:00.0","speed":{"text":"standing","cms":null,"drift":null},
//    "marks":[{"id":0,"name":"Zero","counter":"0:00:00.0","metres":"+0.000 m","time":"+0:00:00.0"}],
//    "remaining":"","locator":{"state":"idle","driving":false,"message":"The deck is not driven."}}
// Texts are escaped as JSON strings (a quote, a backslash, control
// characters as \uXXXX); bytes that are no UTF-8 become U+FFFD so that a
// browser's parser never refuses the message. A figure that is no finite
// number is null.
std::string PageJson(const PageState& state);

// A JSON string literal of `text`, quotes included:
//   JsonString("a\"b") -> "\"a\\\"b\""
std::string JsonString(const std::string& text);

// The messages that go out: one only where it differs from the last one
// sent, so that a frame with nothing new sends nothing.
class PageGate {
public:
    // The message to send for this state, or none where it is the last one.
    std::optional<std::string> Offer(const PageState& state);
    // A new listener needs the whole state at once, whatever was sent.
    const std::string& Last() const { return last_; }
    // Forget what was sent: the next offer goes out.
    void Reset() { last_.clear(); }

private:
    std::string last_;
};

}  // namespace reelwise

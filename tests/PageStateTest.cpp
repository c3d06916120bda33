// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "counter/CounterConstants.h"
#include "deck/TapeDeck.h"
#include "page/PageCommand.h"
#include "page/PageState.h"

namespace reelwise {
namespace {

// The roller of 37.9 mm turns 20 events: 5.9533 mm an event; at 19.05 cm/s
// 320 events are 1.90506 m, 10.0003 s of play.
constexpr int32_t TenSecondsOfEvents = 320;

struct DeckCase {
    const char* name;
    int mode;
    int32_t markAt;        // events from the start where a mark is set; the tape then goes back to 0
    int32_t endAt;         // where the tape stands at the end
    Locator::Phase phase;
    bool driving;
    const char* line;
    const char* json;      // the whole message, as the page reads it
};

// What the main window and the Tape window show, worked out by hand from
// the roller and the speed above: the digits as the counter's display
// writes them, distances truncated to the millimetre and the tenth.
const DeckCase DeckCases[] = {
    {"fresh deck, idle", cmSigned6, 0, 0, Locator::Phase::Idle, false, "The deck is not driven.",
     R"({"type":"state","display":" 0.00.00","speed":{"text":"measuring","cms":null,"drift":null},)"
     R"("marks":[{"id":0,"name":"Zero","counter":" 0.00.00","metres":"+0.000 m","time":"+0:00:00.0"}],)"
     R"("remaining":"","locator":{"state":"idle","driving":false,"message":"The deck is not driven."}})"},
    {"a mark ten seconds ahead, winding to it", cmSigned6, TenSecondsOfEvents, 0, Locator::Phase::Winding, true,
     "Winding to Mark 1: 320 events (1.91 m) to go.",
     R"({"type":"state","display":" 0.00.00","speed":{"text":"measuring","cms":null,"drift":null},)"
     R"("marks":[{"id":0,"name":"Zero","counter":" 0.00.00","metres":"+0.000 m","time":"+0:00:00.0"},)"
     R"({"id":1,"name":"Mark 1","counter":" 0.00.10","metres":"+1.905 m","time":"+0:00:10.0"}],)"
     R"("remaining":"","locator":{"state":"winding","driving":true,"message":"Winding to Mark 1: 320 events (1.91 m) to go."}})"},
    {"past the mark in tenths, landed", cmUnsigned6Tenths, TenSecondsOfEvents, 2 * TenSecondsOfEvents,
     Locator::Phase::Landed, false, "Landed on \"Mark 1\".",
     R"({"type":"state","display":"0.00.20.0","speed":{"text":"measuring","cms":null,"drift":null},)"
     R"("marks":[{"id":0,"name":"Zero","counter":"0.00.00.0","metres":"-3.810 m","time":"-0:00:20.0"},)"
     R"({"id":1,"name":"Mark 1","counter":"0.00.10.0","metres":"-1.905 m","time":"-0:00:10.0"}],)"
     R"("remaining":"","locator":{"state":"landed","driving":false,"message":"Landed on \"Mark 1\"."}})"},
};

class PageStateDeck : public ::testing::TestWithParam<DeckCase> {};

TEST_P(PageStateDeck, ShowsWhatTheWindowsShow)
{
    const DeckCase& c = GetParam();
    TapeDeck deck;
    deck.ApplyMode(c.mode);
    if (c.markAt != 0) {
        deck.StepEvents(c.markAt, c.mode);
        ASSERT_TRUE(deck.AddMark().has_value());
        deck.StepEvents(-c.markAt, c.mode);
    }
    deck.StepEvents(c.endAt, c.mode);
    EXPECT_EQ(PageJson(ReadPageState(deck, c.mode, c.phase, c.driving, c.line)), c.json);
}

INSTANTIATE_TEST_SUITE_P(Table, PageStateDeck, ::testing::ValuesIn(DeckCases));

// Every phase has its own word; a page tells "approaching" from "winding".
TEST(PageState, NamesEveryPhase)
{
    const std::pair<Locator::Phase, std::string> names[] = {
        {Locator::Phase::Idle, "idle"},         {Locator::Phase::Winding, "winding"},
        {Locator::Phase::Braking, "braking"},   {Locator::Phase::Settling, "settling"},
        {Locator::Phase::Approaching, "approaching"}, {Locator::Phase::Playing, "playing"},
        {Locator::Phase::Landed, "landed"},     {Locator::Phase::Stopped, "stopped"},
        {Locator::Phase::Failed, "failed"},
    };
    for (const auto& [phase, name] : names)
        EXPECT_EQ(PhaseName(phase), name);
}

// A mark's name is the user's: whatever they typed reaches the page as a
// string a browser's JSON parser takes, and as the same characters.
TEST(PageState, EscapesTextsAsJson)
{
    const std::pair<std::string, std::string> cases[] = {
        {"Chorus", R"("Chorus")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"back\\slash", R"("back\\slash")"},
        {"two\nlines", R"("two\nlines")"},
        {std::string("tab\there\x01", 9), R"("tab\u0009here\u0001")"},
        {"\x7f", R"("\u007f")"},
        {"Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x8E\xB5", "\"Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x8E\xB5\""},
        // Latin-1 "ö", a cut sequence, an overlong "/", a surrogate: each
        // byte that is no character becomes U+FFFD.
        {"G\xF6te", "\"G\xEF\xBF\xBDte\""},
        {"end\xE2\x82", "\"end\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"</script>", R"("</script>")"},
    };
    for (const auto& [text, json] : cases)
        EXPECT_EQ(JsonString(text), json) << text;
}

// A speed that is no number is null, not "nan", which no parser takes.
TEST(PageState, FiguresThatAreNoNumberAreNull)
{
    PageState state;
    state.centimetresPerSecond = std::numeric_limits<double>::quiet_NaN();
    state.driftPercent = -0.1149;
    const std::string json = PageJson(state);
    EXPECT_NE(json.find(R"("cms":null,"drift":-0.1149})"), std::string::npos) << json;
    state.centimetresPerSecond = std::numeric_limits<double>::infinity();
    state.driftPercent = 19.05;
    EXPECT_NE(PageJson(state).find(R"("cms":null,"drift":19.0500})"), std::string::npos);
}

// A state that did not change sends nothing; one that did, once.
TEST(PageGate, SendsOnlyWhatChanged)
{
    PageGate gate;
    PageState state;
    state.display = " 0.00.00";
    const std::optional<std::string> first = gate.Offer(state);
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(gate.Offer(state).has_value());
    state.display = " 0.00.01";
    const std::optional<std::string> second = gate.Offer(state);
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(second->find(R"("display":" 0.00.01")"), std::string::npos);
    EXPECT_EQ(gate.Last(), *second);
    EXPECT_FALSE(gate.Offer(state).has_value());
    gate.Reset();
    EXPECT_TRUE(gate.Offer(state).has_value());
}

struct CommandCase {
    std::string text;
    PageCommand::Kind kind;
    int32_t markId;
};

// The page's orders, and what a page of someone else's might send.
TEST(PageCommand, ReadsTheOrdersAndRefusesTheRest)
{
    using Kind = PageCommand::Kind;
    const CommandCase cases[] = {
        {"stop", Kind::Stop, 0},
        {"zero", Kind::Zero, 0},
        {"goto 0", Kind::GoTo, 0},
        {"goto 12", Kind::GoTo, 12},
        {"goto 2147483647", Kind::GoTo, 2147483647},
        {"goto 2147483648", Kind::Refused, 0},
        {"goto -1", Kind::Refused, 0},
        {"goto +1", Kind::Refused, 0},
        {"goto", Kind::Refused, 0},
        {"goto ", Kind::Refused, 0},
        {"goto 1 ", Kind::Refused, 0},
        {"goto  1", Kind::Refused, 0},
        {"goto 1x", Kind::Refused, 0},
        {"Stop", Kind::Refused, 0},
        {"stop ", Kind::Refused, 0},
        {"", Kind::Refused, 0},
        {std::string("stop\0", 5), Kind::Refused, 0},
        {"goto " + std::string(100, '1'), Kind::Refused, 0},
        {"rm -rf /", Kind::Refused, 0},
    };
    for (const CommandCase& c : cases) {
        const PageCommand command = ParsePageCommand(c.text);
        EXPECT_EQ(command.kind, c.kind) << c.text;
        EXPECT_EQ(command.markId, c.markId) << c.text;
        EXPECT_EQ(command.refusal.empty(), c.kind != Kind::Refused) << c.text;
    }
}

}  // namespace
}  // namespace reelwise

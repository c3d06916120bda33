// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The program's side of the board's commands, as scripts of what the
// program does and what the board answers, each at its time on a steady
// clock (seconds). The command lines expected are written out whole, their
// sums worked out by hand (Python's XOR over the line up to the "*").
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "deck/DeckProfile.h"
#include "sensor/BoardAnswer.h"
#include "sensor/DeckLink.h"

namespace reelwise {
namespace {

using State = DeckLink::State;
using Answer = BoardAnswer::Kind;

// One step of a script: the program presses, frees, writes what is due,
// closes the port; or the board answers.
struct Step {
    // Tells RunScript which of the fields below a step uses; the rest keep their defaults and are
    // not read.
    enum class Op { Press, Free, Due, Take, Farewell, Configure } op = Op::Due;
    // Handed to the link as its clock, so a script runs at once with no waiting. Steps are played
    // in the order listed, not sorted by time, so list them in rising time. Farewell and Configure
    // have no time, and theirs stays 0 unread.
    double t = 0;
    // Read for Press alone; the helpers below put Stop here as a filler for other steps.
    DeckKey key = DeckKey::Stop;
    // How long a timed key is to run; 0 asks for an untimed one. 0.08 is expected on the line as
    // 80 ms, and 0.0004 as 1 ms rather than 0, since a length of 0 is a value the board refuses.
    double seconds = 0;
    // Take: the board's answer, given to the link as if already read and parsed.
    BoardAnswer answer = {};
    std::string bytes;     // Due, Farewell: what is to be written
    bool accepted = true;  // Press, Configure
    DeckProfile profile = {};
};

// The defaults describe an untimed key that the link takes. For a refused press, the scripts also
// expect the next Due to write nothing.
Step Press(double t, DeckKey key, double seconds = 0, bool accepted = true)
{
    // The values go in by position, here and in the helpers below. A member added in the middle of
    // Step has to be added at the same place in each of them, or the later values move into the
    // wrong fields.
    return {Step::Op::Press, t, key, seconds, {}, {}, accepted, {}};
}
Step Free(double t)
{
    return {Step::Op::Free, t, DeckKey::Stop, 0, {}, {}, true, {}};
}
// An empty text is an expectation too: nothing may go at that time. Asking changes the link, as a
// line handed out counts as sent at t: a stop written at 0.22 is expected again at 0.42 if no
// answer to its number came between.
Step Due(double t, std::string bytes)
{
    return {Step::Op::Due, t, DeckKey::Stop, 0, {}, std::move(bytes), true, {}};
}
// The number matters for Ok and No, which must match the command on its way; Started and Halt
// leave it 0. The reason is the board's word after a No or a Halt. Inside braces an int does not
// narrow to uint16_t by itself, hence the cast.
Step Take(double t, Answer kind, int seq = 0, std::string why = {})
{
    return {Step::Op::Take, t, DeckKey::Stop, 0, {kind, static_cast<uint16_t>(seq), std::move(why)}, {}, true, {}};
}
// The text is the whole last write. It may hold two lines at once, stop and free, since no answer
// is waited for between them.
Step Farewell(std::string bytes)
{
    return {Step::Op::Farewell, 0, DeckKey::Stop, 0, {}, std::move(bytes), true, {}};
}
// Sets the three values that the board's deck command carries, in that order: 50, true, true is
// expected as "deck,50,1,1". The rest of the profile stays at its defaults.
Step Configure(int pulseMs, bool activeLow, bool held, bool accepted = true)
{
    DeckProfile profile;
    profile.pulseMs = pulseMs;
    profile.activeLow = activeLow;
    profile.held = held;
    return {Step::Op::Configure, 0, DeckKey::Stop, 0, {}, {}, accepted, profile};
}

// Plays the steps on one link, so its numbers, queue and state carry from each step to the next. A
// failed expectation does not end the script; later failures may just follow from the first, so
// read that one first.
void RunScript(DeckLink& link, const std::vector<Step>& steps)
{
    for (size_t i = 0; i < steps.size(); ++i) {
        // Counted from 0. A script may hold the same step twice, so the index is what tells them
        // apart in a failure.
        SCOPED_TRACE("step " + std::to_string(i));
        const Step& step = steps[i];
        switch (step.op) {
        case Step::Op::Press:
            // The link takes the length before the time, while Step holds the time first. Both are
            // doubles, so a swap would still compile.
            EXPECT_EQ(link.Press(step.key, step.seconds, step.t), step.accepted);
            break;
        case Step::Op::Free:
            link.Free(step.t);
            break;
        case Step::Op::Due:
            EXPECT_EQ(link.Due(step.t), step.bytes);
            break;
        case Step::Op::Take:
            // Nothing is returned to check here; what the answer did shows in the next Due and in
            // the state at the end.
            link.Take(step.answer, step.t);
            break;
        case Step::Op::Farewell:
            EXPECT_EQ(link.Farewell(), step.bytes);
            break;
        case Step::Op::Configure:
            EXPECT_EQ(link.Configure(step.profile), step.accepted);
            break;
        }
    }
}

// Each script checks every write on the way, then the state and message it leaves. The number is
// part of the summed text, so moving a command in a script changes its sum: play is *39 as number
// 0 and *38 as number 1. An unanswered command goes at 0, 0.2 and 0.4 s with the same number and
// sum, and is given up at 0.6 s; the next drive goes on with number 1.
TEST(DeckLink, CommandsAnswersAndTheHeartbeat)
{
    const struct {
        const char* what;
        std::vector<Step> steps;
        // The state after the last step. A drive may have ended while lines are still written:
        // after a refusal, stop and free go out and the state stays Refused.
        State state;
        const char* message;  // a part of Message(); "" for an empty one
    } cases[] = {
        {"a key goes at once, numbered from 0 and summed",
         {Press(0, DeckKey::Play), Due(0, "!0,play*39\n"), Take(0.01, Answer::Ok, 0), Due(0.1, "")},
         State::Driving, ""},
        {"a timed wind in milliseconds",
         {Press(0, DeckKey::WindForward, 0.08), Due(0, "!0,fwd,80*6C\n")}, State::Driving, ""},
        {"the longest timed wind the board takes",
         {Press(0, DeckKey::WindBack, 10.0), Due(0, "!0,back,10000*2B\n")}, State::Driving, ""},
        {"a timed play shorter than a millisecond is the shortest",
         {Press(0, DeckKey::Play, 0.0004), Due(0, "!0,play,1*24\n")}, State::Driving, ""},
        {"stop and pause take no time",
         {Press(0, DeckKey::Stop, 5), Due(0, "!0,stop*25\n")}, State::Driving, ""},
        {"a pause",
         {Press(0, DeckKey::Pause, 0.5), Due(0, "!0,pause*4F\n")}, State::Driving, ""},
        {"a wind longer than the board times presses nothing",
         {Press(0, DeckKey::WindBack, 10.001, false), Due(0, "")}, State::Idle, "10000 ms"},
        {"a negative time presses nothing",
         {Press(0, DeckKey::Play, -1, false), Due(0, "")}, State::Idle, "Nothing was pressed"},
        {"a time that is no number presses nothing",
         {Press(0, DeckKey::Play, std::numeric_limits<double>::quiet_NaN(), false), Due(0, "")}, State::Idle,
         "Nothing was pressed"},
        {"one command on its way at a time, in order",
         {Press(0, DeckKey::Play), Press(0, DeckKey::WindForward, 0.08), Due(0, "!0,play*39\n"), Due(0.05, ""),
          Take(0.06, Answer::Ok, 0), Due(0.06, "!1,fwd,80*6D\n")},
         State::Driving, ""},
        {"a stop drops the keys still waiting, which it would undo",
         {Press(0, DeckKey::Play), Press(0, DeckKey::WindForward), Press(0, DeckKey::Pause), Due(0, "!0,play*39\n"),
          Press(0.01, DeckKey::Stop), Take(0.02, Answer::Ok, 0), Due(0.02, "!1,stop*24\n"), Take(0.03, Answer::Ok, 1),
          Due(0.03, "")},
         State::Driving, ""},
        {"beats every 250 ms from the first key while nothing else goes",
         {Press(0, DeckKey::Play), Due(0, "!0,play*39\n"), Take(0.01, Answer::Ok, 0), Due(0.24, ""),
          Due(0.25, "!1,beat*2E\n"), Take(0.26, Answer::Ok, 1), Due(0.49, ""), Due(0.5, "!2,beat*2D\n")},
         State::Driving, ""},
        {"no beat before the first key",
         {Due(0, ""), Due(10, "")}, State::Idle, ""},
        {"sent again with its number after 200 ms, then the board does not answer",
         {Press(0, DeckKey::Stop), Due(0, "!0,stop*25\n"), Due(0.19, ""), Due(0.2, "!0,stop*25\n"),
          Due(0.4, "!0,stop*25\n"), Due(0.59, ""), Due(0.6, ""), Due(0.85, ""), Due(5, "")},
         State::NoAnswer, "may only count"},
        {"the answer to a command sent twice answers nothing later",
         {Press(0, DeckKey::Play), Due(0, "!0,play*39\n"), Due(0.2, "!0,play*39\n"), Take(0.21, Answer::Ok, 0),
          Press(0.22, DeckKey::Stop), Due(0.22, "!1,stop*24\n"), Take(0.23, Answer::Ok, 0), Due(0.41, ""),
          Due(0.42, "!1,stop*24\n")},
         State::Driving, ""},
        {"a refused wind ends the drive: stop, then free",
         {Press(0, DeckKey::WindForward, 0.08), Due(0, "!0,fwd,80*6C\n"), Take(0.01, Answer::No, 0, "value"),
          Due(0.01, "!1,stop*24\n"), Take(0.02, Answer::Ok, 1), Due(0.02, "!2,free*2B\n"),
          Take(0.03, Answer::Ok, 2), Due(1, "")},
         State::Refused, "\"fwd,80\": a value out of its range"},
        {"a verb the board does not know",
         {Press(0, DeckKey::Pause), Due(0, "!0,pause*4F\n"), Take(0.01, Answer::No, 0, "verb")},
         State::Refused, "does not know the command \"pause\""},
        {"a refusal of another command's number is none of this one's",
         {Press(0, DeckKey::Play), Due(0, "!0,play*39\n"), Take(0.01, Answer::No, 7, "value"),
          Take(0.02, Answer::Ok, 0)},
         State::Driving, ""},
        {"the board's halt ends the drive, and the beats",
         {Press(0, DeckKey::Play), Due(0, "!0,play*39\n"), Take(0.01, Answer::Ok, 0),
          Take(1.5, Answer::Halt, 0, "silent"), Due(1.5, ""), Due(5, "")},
         State::Halted, "The board stopped the deck: it heard nothing from the program for a second"},
        {"a halt for a reason of a newer board",
         {Press(0, DeckKey::Play), Due(0, "!0,play*39\n"), Take(0.01, Answer::Ok, 0),
          Take(0.5, Answer::Halt, 0, "overheat")},
         State::Halted, "(overheat)"},
        {"the board's restart ends the drive",
         {Press(0, DeckKey::Play), Due(0, "!0,play*39\n"), Take(0.3, Answer::Started), Due(0.3, ""), Due(5, "")},
         State::Restarted, "started anew"},
        {"the board's start with no drive is only its start",
         {Take(0, Answer::Started), Due(1, "")}, State::Idle, ""},
        {"a start while the drive's last commands wait has done what they ask",
         {Press(0, DeckKey::Play), Due(0, "!0,play*39\n"), Take(0.01, Answer::Ok, 0), Free(0.02),
          Due(0.02, "!1,free*28\n"), Take(0.03, Answer::Started), Due(0.3, ""), Farewell("")},
         State::Idle, ""},
        {"free after what is queued, and then no beats",
         {Press(0, DeckKey::Stop), Free(0), Due(0, "!0,stop*25\n"), Take(0.01, Answer::Ok, 0),
          Due(0.01, "!1,free*28\n"), Take(0.02, Answer::Ok, 1), Due(5, "")},
         State::Idle, ""},
        {"free with no drive sends nothing",
         {Free(0), Due(0, "")}, State::Idle, ""},
        {"the deck's wiring before the first key of a drive",
         {Configure(50, true, true), Press(0, DeckKey::Play), Due(0, "!0,deck,50,1,1*1D\n"),
          Take(0.01, Answer::Ok, 0), Due(0.01, "!1,play*38\n")},
         State::Driving, ""},
        {"the deck's wiring told again after a restart",
         {Configure(50, true, true), Press(0, DeckKey::Play), Due(0, "!0,deck,50,1,1*1D\n"),
          Take(0.01, Answer::Ok, 0), Take(0.02, Answer::Started), Press(0.03, DeckKey::WindForward, 0.08),
          Due(0.03, "!1,deck,50,1,1*1C\n")},
         State::Driving, ""},
        {"wiring changed while driving goes at once",
         {Press(0, DeckKey::Play), Due(0, "!0,play*39\n"), Take(0.01, Answer::Ok, 0), Configure(100, false, false),
          Due(0.02, "!1,deck,100,0,0*28\n")},
         State::Driving, ""},
        {"a press the board cannot take keeps the wiring before",
         {Configure(50, true, true), Configure(5, false, false, false), Press(0, DeckKey::Play),
          Due(0, "!0,deck,50,1,1*1D\n")},
         State::Driving, ""},
        {"the farewell while driving: stop, then free, whatever was on its way",
         {Press(0, DeckKey::Play), Due(0, "!0,play*39\n"), Press(0.01, DeckKey::Stop),
          Farewell("!1,stop*24\n!2,free*2B\n")},
         State::Idle, ""},
        {"no farewell with no drive",
         {Farewell(""), Press(0, DeckKey::Play), Due(0, "!0,play*39\n"), Take(0.01, Answer::Ok, 0), Free(0.02),
          Due(0.02, "!1,free*28\n"), Take(0.03, Answer::Ok, 1), Farewell("")},
         State::Idle, ""},
        {"a drive after the board did not answer begins anew",
         {Press(0, DeckKey::Stop), Due(0, "!0,stop*25\n"), Due(0.2, "!0,stop*25\n"), Due(0.4, "!0,stop*25\n"),
          Due(0.6, ""), Press(1, DeckKey::Play), Due(1, "!1,play*38\n")},
         State::Driving, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new link for each script, as the expected lines count from 0 and assume that no wiring
        // was told before.
        DeckLink link;
        RunScript(link, c.steps);
        EXPECT_EQ(link.CurrentState(), c.state);
        // Driving() must agree with the state: true for Driving, false for Idle and for each way a
        // drive ends.
        EXPECT_EQ(link.Driving(), c.state == State::Driving);
        // An empty text is found in any string, so the search below would pass whatever the
        // message says; an empty one is compared whole instead.
        if (std::string(c.message).empty())
            EXPECT_EQ(link.Message(), "");
        else
            EXPECT_NE(link.Message().find(c.message), std::string::npos) << link.Message();
    }
}

// The numbers count up to 65535 and on from 0, the sums following them.
TEST(DeckLink, NumbersWrapAfter65535)
{
    DeckLink link;
    double t = 0;
    // Uses up the numbers 0 to 65534, one command a round, so that the next is the last before the
    // wrap.
    for (int seq = 0; seq < 65535; ++seq) {
        if (seq == 0) {
            ASSERT_TRUE(link.Press(DeckKey::Play, 0, t));
        }
        const std::string sent = link.Due(t);  // a beat each time after the first key
        // Compares the part before the comma, such as "!17"; sums are checked on the two lines
        // after the loop. ASSERT ends the test at the first wrong number instead of failing in
        // thousands of rounds.
        ASSERT_EQ(sent.substr(0, sent.find(',')), "!" + std::to_string(seq));
        // One command is on its way at a time, so without this answer the next round would not get
        // a new number.
        link.Take({Answer::Ok, static_cast<uint16_t>(seq), {}}, t);
        // A full beat later, as a shorter step would find nothing due.
        t += DeckLink::BeatSeconds;
    }
    // A beat falls due at this same time; the key goes in its place and takes the number 65535.
    ASSERT_TRUE(link.Press(DeckKey::Play, 0, t));
    // The sum equals that of "!0,play" because the digits 6, 5, 5, 3, 5 XOR to 0x30, the code of
    // "0".
    EXPECT_EQ(link.Due(t), "!65535,play*39\n");
    link.Take({Answer::Ok, 65535, {}}, t);
    // On to 0, not 65536, which does not fit the 16 bits of the number and which the simulated
    // board leaves unanswered.
    EXPECT_EQ(link.Due(t + DeckLink::BeatSeconds), "!0,beat*2F\n");
}

}  // namespace
}  // namespace reelwise

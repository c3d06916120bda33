// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
//
// The board's reading of the program's commands and its answers, on the
// host: the header the firmware builds, built here by the host's compiler
// (scripts/cross-test.sh firmware builds and runs it).
#include "../RemoteCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using remote::Answer;
using remote::Verb;

// A command's text with its sum, worked out here byte by byte: "!1,play"
// -> "!1,play*38".
std::string Summed(const std::string& text)
{
    unsigned sum = 0;
    for (const char byte : text)
        sum ^= static_cast<unsigned char>(byte);
    static const char hex[] = "0123456789ABCDEF";
    return text + '*' + hex[sum / 16] + hex[sum % 16];
}

struct Read {
    bool command;
    uint16_t sequence;
    Verb verb;
    Answer answer;
    std::vector<uint16_t> values;
};

Read Parse(const std::string& line)
{
    remote::Command command;
    Read read{remote::Parse(line.data(), static_cast<uint8_t>(line.size()), command), command.sequence, command.verb,
              command.answer, {}};
    for (uint8_t at = 0; at < command.values; ++at)
        read.values.push_back(command.value[at]);
    return read;
}

// Sums written out: the firmware's rule is the count's rule, the XOR of
// every byte before the '*', '!' included, in hex of either case.
TEST(RemoteCommands, ASumIsTheXorOfTheBytesBeforeTheStar)
{
    struct Case {
        const char* line;
        bool command;
    };
    const Case cases[] = {
        {"!7,fwd,80*6B", true},   {"!7,fwd,80*6b", true},  {"!0,stop*25", true},   {"!65535,beat*2F", true},
        {"!7,fwd,80*6A", false},  {"!7,fwd,80*B6", false}, {"!7,fwd,80*6G", false}, {"!7,fwd,80*6", false},
        {"!7,fwd,80*6BB", false}, {"!7,fwd,80", false},    {"!7,fwd,80*6B ", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.line).command, c.command) << c.line;
}

// Lines that are no command go unanswered: there is no sequence to answer.
TEST(RemoteCommands, ALineWithNoSequenceIsNoCommand)
{
    const char* const lines[] = {"", "!", "!,stop", "!a,stop", "! 7,stop", "!-1,stop", "!+7,stop", "!65536,stop",
                                 "!123456,stop", "7,stop", "#7,stop", " !7,stop", "!7;stop"};
    for (const char* line : lines)
        EXPECT_FALSE(Parse(Summed(line)).command) << line;
}

TEST(RemoteCommands, EachVerbWithItsValues)
{
    struct Case {
        const char* text;
        uint16_t sequence;
        Verb verb;
        std::vector<uint16_t> values;
    };
    const Case cases[] = {
        {"!0,stop", 0, Verb::Stop, {}},
        {"!1,play", 1, Verb::Play, {}},
        {"!2,play,1", 2, Verb::Play, {1}},
        {"!3,fwd,10000", 3, Verb::Forward, {10000}},
        {"!4,back,00080", 4, Verb::Back, {80}},
        {"!5,pause", 5, Verb::Pause, {}},
        {"!6,beat", 6, Verb::Beat, {}},
        {"!7,free", 7, Verb::Free, {}},
        {"!8,deck,10,0,0", 8, Verb::Deck, {10, 0, 0}},
        {"!65535,deck,1000,1,1", 65535, Verb::Deck, {1000, 1, 1}},
    };
    for (const Case& c : cases) {
        const Read read = Parse(Summed(c.text));
        EXPECT_TRUE(read.command) << c.text;
        EXPECT_EQ(read.answer, Answer::Ok) << c.text;
        EXPECT_EQ(read.sequence, c.sequence) << c.text;
        EXPECT_EQ(read.verb, c.verb) << c.text;
        EXPECT_EQ(read.values, c.values) << c.text;
    }
}

// A command that is read but not taken is answered no, with its sequence,
// so that the program does not send it again.
TEST(RemoteCommands, AnUnknownVerbOrAValueOutOfRangeIsRefused)
{
    struct Case {
        const char* text;
        Answer answer;
    };
    const Case cases[] = {
        {"!7", Answer::NoVerb},
        {"!7,", Answer::NoVerb},
        {"!7,record", Answer::NoVerb},
        {"!7,rec", Answer::NoVerb},
        {"!7,Stop", Answer::NoVerb},
        {"!7,stopp", Answer::NoVerb},
        {"!7,sto", Answer::NoVerb},
        {"!7,record,1", Answer::NoVerb},
        {"!7,stop,1", Answer::NoValue},
        {"!7,beat,0", Answer::NoValue},
        {"!7,free,", Answer::NoValue},
        {"!7,play,0", Answer::NoValue},
        {"!7,play,10001", Answer::NoValue},
        {"!7,play,65536", Answer::NoValue},
        {"!7,play,", Answer::NoValue},
        {"!7,play,-5", Answer::NoValue},
        {"!7,play,+5", Answer::NoValue},
        {"!7,play, 5", Answer::NoValue},
        {"!7,play,5,5", Answer::NoValue},
        {"!7,deck,9,0,0", Answer::NoValue},
        {"!7,deck,1001,0,0", Answer::NoValue},
        {"!7,deck,100,2,0", Answer::NoValue},
        {"!7,deck,100,0,2", Answer::NoValue},
        {"!7,deck,100,0", Answer::NoValue},
        {"!7,deck,100,0,0,0", Answer::NoValue},
        {"!7,deck", Answer::NoValue},
    };
    for (const Case& c : cases) {
        const Read read = Parse(Summed(c.text));
        EXPECT_TRUE(read.command) << c.text;
        EXPECT_EQ(read.sequence, 7) << c.text;
        EXPECT_EQ(read.answer, c.answer) << c.text;
    }
}

// The board's lines, their sums worked out apart from the code.
TEST(RemoteCommands, AnswersAndTheHaltCarryTheirSums)
{
    struct Case {
        uint16_t sequence;
        Answer answer;
        const char* line;
    };
    const Case cases[] = {
        {0, Answer::Ok, "!ok,0*39\r\n"},
        {65535, Answer::Ok, "!ok,65535*39\r\n"},
        {12, Answer::NoVerb, "!no,12,verb*20\r\n"},
        {65535, Answer::NoValue, "!no,65535,value*7B\r\n"},
    };
    for (const Case& c : cases) {
        char text[remote::AnswerBytes];
        const uint8_t length = remote::FormatAnswer(c.sequence, c.answer, text);
        EXPECT_EQ(std::string(text, length), c.line);
    }
    char halt[remote::AnswerBytes];
    EXPECT_EQ(std::string(halt, remote::FormatHalt(halt)), "!halt,silent*15\r\n");
}

// The lines that a stream of bytes gives: LF or CR LF ends a line; a line
// longer than 80 bytes is dropped whole, and the next one is read.
std::vector<std::string> Lines(const std::string& bytes)
{
    remote::LineReader reader;
    std::vector<std::string> lines;
    for (const char byte : bytes) {
        if (reader.Take(byte))
            lines.emplace_back(reader.Text(), reader.Length());
    }
    return lines;
}

TEST(RemoteCommands, ALineOfMoreThan80BytesIsDroppedWhole)
{
    const std::string fits(80, 'x');
    const std::string command = Summed("!2,play");
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a\nb\r\nc", {"a", "b"}},
        {"\n\r\n", {"", ""}},
        {"a\rb\n", {"a\rb"}},
        {fits + "\n", {fits}},
        {fits + "\r\n", {fits}},
        {fits + "y\n" + command + "\n", {command}},
        {fits + "y\r\n" + command + "\r\n", {command}},
        {fits + command + "\n" + command + "\n", {command}},
        {std::string(1000, 'z') + "\n" + fits + "\n", {fits}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lines(c.bytes), c.lines) << c.bytes;
}

}  // namespace

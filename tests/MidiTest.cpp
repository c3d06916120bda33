// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The MIDI time code's messages at its four rates, drop-frame numbering,
// the stream that follows a playing tape, and machine control's commands
// read from any bytes a DAW (or a broken one) sends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "counter/Counter.h"
#include "midi/MachineControl.h"
#include "midi/TapeTime.h"
#include "midi/TimeCode.h"
#include "midi/TimeCodeSender.h"

namespace reelwise::midi {

void PrintTo(const TimeCode& code, std::ostream* out)
{
    char text[40];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d%c%02d@%s", code.hours, code.minutes, code.seconds,
                  code.rate == FrameRate::Fps2997Drop ? ';' : ':', code.frames, RateName(code.rate));
    *out << text;
}

namespace {

constexpr FrameRate AllRates[] = {FrameRate::Fps24, FrameRate::Fps25, FrameRate::Fps2997Drop, FrameRate::Fps30};

std::string Text(const TimeCode& code)
{
    char text[40];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d%c%02d@%s", code.hours, code.minutes, code.seconds,
                  code.rate == FrameRate::Fps2997Drop ? ';' : ':', code.frames, RateName(code.rate));
    return text;
}

std::optional<TimeCode> ThroughQuarterFrames(const TimeCode& code)
{
    QuarterFrameReader reader;
    std::optional<TimeCode> read;
    for (int piece = 0; piece < 8; ++piece) {
        const Message message = QuarterFrame(code, piece);
        EXPECT_EQ(message.size(), 2u);
        EXPECT_EQ(message[0], 0xF1);
        EXPECT_EQ(message[1] >> 4, piece);
        read = reader.Take(message[1]);
        if (piece < 7) {
            EXPECT_FALSE(read) << piece;
        }
    }
    return read;
}

// Every field's highest and lowest value, and bits in every nibble, come
// back through the eight pieces at each rate.
TEST(MidiTimeCode, QuarterFramesRoundTripAtEveryRate)
{
    for (const FrameRate rate : AllRates) {
        const int top = FramesPerSecond(rate) - 1;
        for (const TimeCode code : {TimeCode{0, 0, 0, 0, rate}, TimeCode{23, 59, 59, top, rate},
                                    TimeCode{17, 42, 33, 17, rate}, TimeCode{1, 10, 0, 0, rate},
                                    TimeCode{16, 31, 47, top / 2, rate}}) {
            const std::optional<TimeCode> read = ThroughQuarterFrames(code);
            ASSERT_TRUE(read) << Text(code);
            EXPECT_EQ(*read, code) << Text(code) << " read as " << Text(*read);
        }
    }
    // Every frame of a stretch across an hour, through the frame count too.
    for (const FrameRate rate : AllRates) {
        for (int64_t frame = FramesPerDay(rate) / 24 - 3000; frame < FramesPerDay(rate) / 24 + 3000; frame += 7) {
            const TimeCode code = CodeOfFrame(frame, rate);
            EXPECT_EQ(ThroughQuarterFrames(code), code) << Text(code);
            EXPECT_EQ(FrameOfCode(code), frame) << Text(code);
        }
    }
}

// A piece out of order, a missing piece, a status bit: no code is read
// from it; the next whole cycle reads.
TEST(MidiTimeCode, QuarterFrameReaderStartsOverOnAPieceOutOfOrder)
{
    const TimeCode code{2, 3, 4, 5, FrameRate::Fps25};
    QuarterFrameReader reader;
    for (const int piece : {0, 1, 2, 4, 5, 6, 7})  // 3 lost
        EXPECT_FALSE(reader.Take(QuarterFrame(code, piece)[1])) << piece;
    for (const int piece : {3, 4, 5, 6, 7})  // no piece 0 before them
        EXPECT_FALSE(reader.Take(QuarterFrame(code, piece)[1])) << piece;
    EXPECT_FALSE(reader.Take(0x80));
    std::optional<TimeCode> read;
    for (int piece = 0; piece < 8; ++piece)
        read = reader.Take(QuarterFrame(code, piece)[1]);
    EXPECT_EQ(read, code);
    // A code no frame has (frame 25 at 25 fps) reads as none.
    for (int piece = 0; piece < 8; ++piece)
        read = reader.Take(QuarterFrame(TimeCode{2, 3, 4, 25, FrameRate::Fps25}, piece)[1]);
    EXPECT_FALSE(read);
}

// Drop frame's numbers, worked by hand: 0 and 1 left out at each minute's
// start but every tenth's.
TEST(MidiTimeCode, DropFrameNumbersAcrossMinutes)
{
    const struct {
        int64_t frame;
        TimeCode code;
    } cases[] = {
        {0, {0, 0, 0, 0}},          {1799, {0, 0, 59, 29}},      {1800, {0, 1, 0, 2}},
        {1801, {0, 1, 0, 3}},       {3597, {0, 1, 59, 29}},      {3598, {0, 2, 0, 2}},
        {17981, {0, 9, 59, 29}},    {17982, {0, 10, 0, 0}},      {17983, {0, 10, 0, 1}},
        {19781, {0, 10, 59, 29}},   {19782, {0, 11, 0, 2}},      {107891, {0, 59, 59, 29}},
        {107892, {1, 0, 0, 0}},     {2589407, {23, 59, 59, 29}}, {2589408, {0, 0, 0, 0}},
        {-1, {23, 59, 59, 29}},
    };
    for (const auto& c : cases) {
        TimeCode code = c.code;
        code.rate = FrameRate::Fps2997Drop;
        EXPECT_EQ(CodeOfFrame(c.frame, FrameRate::Fps2997Drop), code) << c.frame;
        const int64_t day = FramesPerDay(FrameRate::Fps2997Drop);
        EXPECT_EQ(FrameOfCode(code), (c.frame % day + day) % day) << Text(code);
    }
    // The dropped numbers name no frame; the tenth minute's do.
    for (const TimeCode dropped : {TimeCode{0, 1, 0, 0}, TimeCode{0, 1, 0, 1}, TimeCode{5, 59, 0, 1}}) {
        TimeCode code = dropped;
        code.rate = FrameRate::Fps2997Drop;
        EXPECT_FALSE(FrameOfCode(code)) << Text(code);
    }
    EXPECT_EQ(FrameOfCode({0, 20, 0, 0, FrameRate::Fps2997Drop}), 2 * 17982);
    EXPECT_EQ(FramesPerDay(FrameRate::Fps2997Drop), 2589408);

    // Counted another way: a label stepped one frame at a time, skipping
    // the dropped ones, agrees with every frame of the first 21 minutes.
    TimeCode label{0, 0, 0, 0, FrameRate::Fps2997Drop};
    for (int64_t frame = 0; frame < 21 * 1800; ++frame) {
        ASSERT_EQ(CodeOfFrame(frame, FrameRate::Fps2997Drop), label) << frame;
        if (++label.frames == 30) {
            label.frames = 0;
            if (++label.seconds == 60) {
                label.seconds = 0;
                ++label.minutes;
                if (label.minutes % 10 != 0)
                    label.frames = 2;
            }
        }
    }
}

// The full frame's bytes, written out, and read back.
TEST(MidiTimeCode, FullFrameBytes)
{
    const struct {
        TimeCode code;
        Message bytes;
    } cases[] = {
        {{1, 2, 3, 4, FrameRate::Fps25}, {0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x21, 0x02, 0x03, 0x04, 0xF7}},
        {{10, 0, 0, 0, FrameRate::Fps24}, {0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x0A, 0x00, 0x00, 0x00, 0xF7}},
        {{23, 59, 59, 29, FrameRate::Fps2997Drop}, {0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x57, 0x3B, 0x3B, 0x1D, 0xF7}},
        {{0, 0, 0, 0, FrameRate::Fps30}, {0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x60, 0x00, 0x00, 0x00, 0xF7}},
        {{16, 10, 0, 2, FrameRate::Fps2997Drop}, {0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x50, 0x0A, 0x00, 0x02, 0xF7}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FullFrame(c.code), c.bytes) << Text(c.code);
        EXPECT_EQ(ReadFullFrame(c.bytes.data(), c.bytes.size()), c.code) << Text(c.code);
    }
    // Another message, a short one, a frame no rate has: none.
    const Message others[] = {
        {0xF0, 0x7F, 0x7F, 0x01, 0x02, 0x21, 0x02, 0x03, 0x04, 0xF7},
        {0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x21, 0x02, 0x03, 0xF7},
        {0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x21, 0x02, 0x03, 0x19, 0xF7},  // frame 25 at 25
        {0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x58, 0x00, 0x00, 0x00, 0xF7},  // hour 24
        {0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x41, 0x00, 0x00, 0x00, 0xF7},  // 01:00:00;00, drop frame: kept
    };
    EXPECT_FALSE(ReadFullFrame(others[0].data(), others[0].size()));
    EXPECT_FALSE(ReadFullFrame(others[1].data(), others[1].size()));
    EXPECT_FALSE(ReadFullFrame(others[2].data(), others[2].size()));
    EXPECT_FALSE(ReadFullFrame(others[3].data(), others[3].size()));
    EXPECT_TRUE(ReadFullFrame(others[4].data(), others[4].size()));
    EXPECT_FALSE(ReadFullFrame(nullptr, 10));
}

// A time before the code's zero reads from the day's end back; one past
// 24 h from 00:00:00:00 on; none for no number or a time no tape has.
TEST(MidiTimeCode, TimesBeforeZeroAndPastADayGoRoundTheDay)
{
    const struct {
        double seconds;
        FrameRate rate;
        std::optional<TimeCode> code;
    } cases[] = {
        {1.0, FrameRate::Fps25, TimeCode{0, 0, 1, 0, FrameRate::Fps25}},
        {1.039, FrameRate::Fps25, TimeCode{0, 0, 1, 0, FrameRate::Fps25}},
        {-0.01, FrameRate::Fps25, TimeCode{23, 59, 59, 24, FrameRate::Fps25}},
        {-3600.0, FrameRate::Fps24, TimeCode{23, 0, 0, 0, FrameRate::Fps24}},
        {86400.0 + 61.5, FrameRate::Fps30, TimeCode{0, 1, 1, 15, FrameRate::Fps30}},
        // Ten minutes of drop frame are 17982 frames: 599.9994 s, the clock.
        {600.0, FrameRate::Fps2997Drop, TimeCode{0, 10, 0, 0, FrameRate::Fps2997Drop}},
        {60.0 * 1.001 + 0.0001, FrameRate::Fps2997Drop, TimeCode{0, 1, 0, 2, FrameRate::Fps2997Drop}},
        {std::nan(""), FrameRate::Fps25, std::nullopt},
        {INFINITY, FrameRate::Fps25, std::nullopt},
        {2e9, FrameRate::Fps25, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<int64_t> frame = FrameAt(c.seconds, c.rate);
        ASSERT_EQ(frame.has_value(), c.code.has_value()) << c.seconds;
        if (frame) {
            EXPECT_EQ(CodeOfFrame(*frame, c.rate), *c.code) << c.seconds;
        }
    }
}

TEST(MidiTimeCode, RateNamesRoundTrip)
{
    for (const FrameRate rate : AllRates)
        EXPECT_EQ(RateNamed(RateName(rate)), rate);
    EXPECT_FALSE(RateNamed("29.97"));
    EXPECT_FALSE(RateNamed(nullptr));
}

// What a receiver makes of the sender's stream: the code of each whole
// cycle, when its piece 0 went, and every full frame.
struct Heard {
    struct Cycle {
        double at;  // piece 0's time
        TimeCode code;
    };
    std::vector<Cycle> cycles;
    std::vector<TimeCode> fullFrames;
    int outOfOrder = 0;
    double pieceAt = 0;
    QuarterFrameReader reader;
    int lastPiece = 7;

    void Take(double now, const std::vector<Message>& messages)
    {
        for (const Message& message : messages) {
            if (message.size() == 2 && message[0] == 0xF1) {
                const int piece = message[1] >> 4;
                if (piece != (lastPiece + 1) % 8)
                    ++outOfOrder;
                lastPiece = piece;
                if (piece == 0)
                    pieceAt = now;
                if (const std::optional<TimeCode> code = reader.Take(message[1]))
                    cycles.push_back({pieceAt, *code});
            } else if (const std::optional<TimeCode> code = ReadFullFrame(message.data(), message.size())) {
                fullFrames.push_back(*code);
                lastPiece = 7;
            } else {
                ADD_FAILURE() << "a message neither a quarter nor a full frame";
            }
        }
    }
};

// A tape played from the counter's zero at a speed `factor` times its
// nominal one: counts every `count` seconds (a roller's events), ticks
// every millisecond. Each cycle's code is within a frame of the tape's
// true time (+ offset) at its piece 0, the pieces come in order, and the
// cycles go two frames at a time.
void PlayAndJudge(FrameRate rate, double offset, double factor, double seconds)
{
    TimeCodeSender sender(rate, offset);
    Heard heard;
    constexpr double Count = 0.0312;  // s: an event of 5.95 mm at 19.05 cm/s
    constexpr double Tick = 0.001;
    double counted = 0;
    for (double now = 0; now < seconds; now += Tick) {
        if (now >= counted + Count)
            counted += Count;
        heard.Take(now, sender.Tick(now, counted * factor, true));
    }
    ASSERT_GT(heard.cycles.size(), static_cast<size_t>(seconds * factor / FrameSeconds(rate) / 2 - 2));
    EXPECT_EQ(heard.outOfOrder, 0);
    const int64_t day = FramesPerDay(rate);
    size_t steps = 0;
    for (size_t i = 0; i < heard.cycles.size(); ++i) {
        const Heard::Cycle& cycle = heard.cycles[i];
        const double truth = cycle.at * factor + offset;
        double code = *SecondsOfCode(cycle.code);
        // Round the day: the code nearest the truth.
        const double daySeconds = static_cast<double>(day) * FrameSeconds(rate);
        code -= daySeconds * std::round((code - truth) / daySeconds);
        EXPECT_NEAR(code, truth, FrameSeconds(rate) * 1.05) << Text(cycle.code) << " at " << cycle.at;
        if (i > 0) {
            const int64_t step = (*FrameOfCode(cycle.code) - *FrameOfCode(heard.cycles[i - 1].code) + day) % day;
            steps += step == 2 ? 1 : 0;
        }
    }
    // A tape at its speed goes two frames a cycle, every cycle but where a
    // tape off its speed is caught up with.
    if (factor == 1.0)
        EXPECT_EQ(steps, heard.cycles.size() - 1);
    else
        EXPECT_GT(steps, (heard.cycles.size() - 1) * 9 / 10);
}

TEST(MidiTimeCodeSender, FollowsAPlayingTapeAtEveryRate)
{
    for (const FrameRate rate : AllRates) {
        SCOPED_TRACE(RateName(rate));
        PlayAndJudge(rate, 0, 1.0, 4);
        PlayAndJudge(rate, 3600, 1.0, 2);
        PlayAndJudge(rate, 0, 1.02, 4);  // a deck 2 % fast
        PlayAndJudge(rate, 0, 0.97, 4);
    }
    // Across the day's end: a tape before the offset's zero.
    PlayAndJudge(FrameRate::Fps25, -1.0, 1.0, 3);
    PlayAndJudge(FrameRate::Fps2997Drop, 86399.0, 1.0, 3);
}

// At rest the DAW hears one full frame of where the tape is; a stop ends
// the quarter frames with a full frame of where it stopped; a jump while
// playing is told by a full frame; a wind by full frames no closer than
// their gap; a counter with no time (speed 0) sends nothing.
TEST(MidiTimeCodeSender, FullFramesAtRestStopJumpAndWind)
{
    TimeCodeSender sender(FrameRate::Fps25, 10.0);
    Heard heard;
    heard.Take(0, sender.Tick(0, 2.0, false));
    heard.Take(0.05, sender.Tick(0.05, 2.0, false));
    ASSERT_EQ(heard.fullFrames.size(), 1u);
    EXPECT_EQ(heard.fullFrames[0], (TimeCode{0, 0, 12, 0, FrameRate::Fps25}));

    double now = 0.05;
    for (; now < 1.0; now += 0.001)
        heard.Take(now, sender.Tick(now, 2.0 + (now - 0.05), true));
    EXPECT_GT(heard.cycles.size(), 10u);
    EXPECT_EQ(heard.fullFrames.size(), 1u);
    // The stop: at once, where the tape stands.
    heard.Take(now, sender.Tick(now, 3.0, false));
    ASSERT_EQ(heard.fullFrames.size(), 2u);
    EXPECT_EQ(heard.fullFrames[1], (TimeCode{0, 0, 13, 0, FrameRate::Fps25}));
    const size_t cycles = heard.cycles.size();
    heard.Take(now + 0.5, sender.Tick(now + 0.5, 3.0, false));
    EXPECT_EQ(heard.fullFrames.size(), 2u);

    // A jump of 60 s while it plays.
    now += 1;
    for (double t = now; t < now + 0.5; t += 0.001)
        heard.Take(t, sender.Tick(t, 3.0 + (t - now), true));
    const size_t before = heard.fullFrames.size();
    now += 0.5;
    heard.Take(now, sender.Tick(now, 63.5, true));
    ASSERT_EQ(heard.fullFrames.size(), before + 1);
    EXPECT_EQ(heard.fullFrames.back(), (TimeCode{0, 1, 13, 12, FrameRate::Fps25}));
    EXPECT_GT(heard.cycles.size(), cycles);

    // A wind of 2 s at 30 times the speed: a full frame every 0.1 s at most.
    const size_t wound = heard.fullFrames.size() + 1;  // the stop
    for (double t = now; t < now + 2; t += 0.001)
        heard.Take(t, sender.Tick(t, 63.5 + 30 * (t - now), false));
    EXPECT_GE(heard.fullFrames.size() - wound, 18u);
    EXPECT_LE(heard.fullFrames.size() - wound, 21u);

    // No time: nothing.
    EXPECT_TRUE(sender.Tick(now + 3, std::nullopt, true).empty());
    EXPECT_TRUE(sender.Tick(now + 3.1, std::nullopt, false).empty());
    // No time a clock gives: nothing, and no frame number out of range.
    EXPECT_TRUE(sender.Tick(1e300, 5.0, true).empty());
    EXPECT_TRUE(sender.Tick(std::nan(""), 5.0, false).empty());
    EXPECT_TRUE(sender.Tick(now + 4, 1e300, true).empty());
}

// A new rate or offset: a full frame at once, in the new code.
TEST(MidiTimeCodeSender, AnotherRateOrOffsetIsToldAtOnce)
{
    TimeCodeSender sender(FrameRate::Fps25, 0);
    ASSERT_EQ(sender.Tick(0, 5.0, false).size(), 1u);
    sender.Configure(FrameRate::Fps30, -10.0);
    const std::vector<Message> told = sender.Tick(0.01, 5.0, false);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(ReadFullFrame(told[0].data(), told[0].size()), (TimeCode{23, 59, 55, 0, FrameRate::Fps30}));
}

// A script of the tape's moves, each from its start to the next one's:
// where the tape is at its start (seconds of the counter), how fast its
// time goes on (1: played; 0: it stands), whether it plays. Ticked every
// millisecond, as the window's timer does (every 2 ms).
struct Move {
    double from;  // s of the clock
    double tape;  // s of the tape at `from`
    double pace;  // s of the tape a second
    bool playing;
};

struct Told {
    double at;    // s of the clock
    double code;  // the frame's start, s of the time code
};

std::vector<Told> FullFramesOf(const std::vector<Move>& script, double end)
{
    constexpr double Tick = 0.001;
    TimeCodeSender sender(FrameRate::Fps25, 0);
    std::vector<Told> told;
    size_t move = 0;
    // Whole ticks counted, not summed, so that a second is 1000 ticks.
    for (int tick = 0; tick * Tick < end; ++tick) {
        const double now = tick * Tick;
        while (move + 1 < script.size() && script[move + 1].from <= now)
            ++move;
        const Move& m = script[move];
        for (const Message& message : sender.Tick(now, m.tape + m.pace * (now - m.from), m.playing)) {
            if (const std::optional<TimeCode> code = ReadFullFrame(message.data(), message.size()))
                told.push_back({now, *SecondsOfCode(*code)});
        }
    }
    return told;
}

// A tape that stands is told again every second, and no more often; one
// that plays is not (its quarter frames tell it); a new place while it
// stands goes at once, even just after a repeat, and the repeats go on
// from there.
TEST(MidiTimeCodeSender, AStandingTapeIsToldAgainEverySecond)
{
    ASSERT_EQ(TimeCodeSender::StandingRepeat, 1.0);
    const struct {
        const char* what;
        std::vector<Move> script;
        double end;
        std::vector<Told> told;
    } cases[] = {
        {"standing", {{0, 2.0, 0, false}}, 3.5, {{0, 2.0}, {1, 2.0}, {2, 2.0}, {3, 2.0}}},
        {"standing to just before the repeat", {{0, 2.0, 0, false}}, 0.999, {{0, 2.0}}},
        {"playing", {{0, 2.0, 0, false}, {0.5, 2.0, 1, true}}, 3.5, {{0, 2.0}}},
        {"stopped after playing: from the stop", {{0, 2.0, 1, true}, {1.5, 3.5, 0, false}}, 3.6,
         {{1.5, 3.48}, {2.5, 3.48}, {3.5, 3.48}}},
        {"a locate while standing", {{0, 2.0, 0, false}, {1.5, 60.0, 0, false}}, 3.6,
         {{0, 2.0}, {1, 2.0}, {1.5, 60.0}, {2.5, 60.0}, {3.5, 60.0}}},
        {"a locate just after a repeat", {{0, 2.0, 0, false}, {1.02, 60.0, 0, false}}, 2.1,
         {{0, 2.0}, {1, 2.0}, {1.02, 60.0}, {2.02, 60.0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Told> told = FullFramesOf(c.script, c.end);
        ASSERT_EQ(told.size(), c.told.size());
        for (size_t i = 0; i < told.size(); ++i) {
            EXPECT_NEAR(told[i].at, c.told[i].at, 0.0015) << i;
            EXPECT_NEAR(told[i].code, c.told[i].code, 0.001) << i;
        }
    }
}

MachineCommand Locate(TimeCode code)
{
    return {MachineCommand::Kind::Locate, code};
}

// Machine control: each command a DAW sends, to this device or every one;
// several in one message; what is another device's, unknown or malformed
// is left, without harm, from where it goes wrong.
TEST(MidiMachineControl, ParsesCommandsAndLeavesTheMalformed)
{
    using K = MachineCommand::Kind;
    constexpr uint8_t Mine = 0x10;
    const struct {
        const char* what;
        Message bytes;
        std::vector<MachineCommand> commands;
    } cases[] = {
        {"stop", {0xF0, 0x7F, 0x7F, 0x06, 0x01, 0xF7}, {{K::Stop, {}}}},
        {"play", {0xF0, 0x7F, 0x7F, 0x06, 0x02, 0xF7}, {{K::Play, {}}}},
        {"deferred play to me", {0xF0, 0x7F, 0x10, 0x06, 0x03, 0xF7}, {{K::DeferredPlay, {}}}},
        {"fast forward", {0xF0, 0x7F, 0x7F, 0x06, 0x04, 0xF7}, {{K::FastForward, {}}}},
        {"rewind", {0xF0, 0x7F, 0x7F, 0x06, 0x05, 0xF7}, {{K::Rewind, {}}}},
        {"locate",
         {0xF0, 0x7F, 0x7F, 0x06, 0x44, 0x06, 0x01, 0x21, 0x02, 0x03, 0x04, 0x00, 0xF7},
         {Locate({1, 2, 3, 4, FrameRate::Fps25})}},
        {"locate, flag bits set",
         {0xF0, 0x7F, 0x10, 0x06, 0x44, 0x06, 0x01, 0x61, 0x42, 0x43, 0x64, 0x10, 0xF7},
         {Locate({1, 2, 3, 4, FrameRate::Fps30})}},
        {"locate and play", {0xF0, 0x7F, 0x7F, 0x06, 0x44, 0x06, 0x01, 0x00, 0x00, 0x05, 0x00, 0x00, 0x02, 0xF7},
         {Locate({0, 0, 5, 0, FrameRate::Fps24}), {K::Play, {}}}},
        {"an unknown command skipped", {0xF0, 0x7F, 0x7F, 0x06, 0x09, 0x02, 0xF7}, {{K::Play, {}}}},
        {"an unknown counted one skipped", {0xF0, 0x7F, 0x7F, 0x06, 0x47, 0x02, 0x11, 0x22, 0x01, 0xF7}, {{K::Stop, {}}}},
        {"another device's", {0xF0, 0x7F, 0x11, 0x06, 0x02, 0xF7}, {}},
        {"a reply, not a command", {0xF0, 0x7F, 0x7F, 0x07, 0x02, 0xF7}, {}},
        {"no end", {0xF0, 0x7F, 0x7F, 0x06, 0x02}, {}},
        {"no start", {0x7F, 0x7F, 0x06, 0x02, 0xF7}, {}},
        {"non-realtime", {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0xF7}, {}},
        {"header only", {0xF0, 0x7F, 0x7F, 0x06, 0xF7}, {}},
        {"too short", {0xF0, 0xF7}, {}},
        {"empty", {}, {}},
        {"a status byte inside", {0xF0, 0x7F, 0x7F, 0x06, 0x02, 0x90, 0x01, 0xF7}, {{K::Play, {}}}},
        {"locate cut short", {0xF0, 0x7F, 0x7F, 0x06, 0x44, 0x06, 0x01, 0x21, 0x02, 0xF7}, {}},
        {"locate's count past the end", {0xF0, 0x7F, 0x7F, 0x06, 0x01, 0x44, 0x7F, 0x01, 0xF7}, {{K::Stop, {}}}},
        {"count as the last byte", {0xF0, 0x7F, 0x7F, 0x06, 0x44, 0xF7}, {}},
        {"locate of another form",
         {0xF0, 0x7F, 0x7F, 0x06, 0x44, 0x02, 0x00, 0x01, 0xF7}, {}},
        {"locate to hour 25", {0xF0, 0x7F, 0x7F, 0x06, 0x44, 0x06, 0x01, 0x19, 0x00, 0x00, 0x00, 0x00, 0xF7}, {}},
        {"locate to a dropped frame",
         {0xF0, 0x7F, 0x7F, 0x06, 0x44, 0x06, 0x01, 0x40, 0x01, 0x00, 0x01, 0x00, 0xF7}, {}},
        {"locate to frame 30 at 30", {0xF0, 0x7F, 0x7F, 0x06, 0x44, 0x06, 0x01, 0x60, 0x00, 0x00, 0x1E, 0x00, 0xF7}, {}},
        {"a data byte with its top bit in locate",
         {0xF0, 0x7F, 0x7F, 0x06, 0x44, 0x06, 0x01, 0x21, 0x82, 0x03, 0x04, 0x00, 0xF7}, {}},
        {"a command code of 0", {0xF0, 0x7F, 0x7F, 0x06, 0x00, 0x02, 0xF7}, {}},
        {"a code beyond 77", {0xF0, 0x7F, 0x7F, 0x06, 0x78, 0x00, 0x02, 0xF7}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseMachineControl(c.bytes.data(), c.bytes.size(), Mine), c.commands) << c.what;
    }
    EXPECT_TRUE(ParseMachineControl(nullptr, 6, Mine).empty());
}

// What the program would send as a DAW reads back as the same command.
TEST(MidiMachineControl, MessagesReadBack)
{
    using K = MachineCommand::Kind;
    for (const MachineCommand command :
         {MachineCommand{K::Stop, {}}, MachineCommand{K::Play, {}}, MachineCommand{K::DeferredPlay, {}},
          MachineCommand{K::FastForward, {}}, MachineCommand{K::Rewind, {}},
          Locate({23, 59, 59, 29, FrameRate::Fps2997Drop}), Locate({0, 0, 0, 0, FrameRate::Fps24})}) {
        const Message message = MachineControlMessage(command, 0x22);
        EXPECT_EQ(ParseMachineControl(message.data(), message.size(), 0x22), std::vector<MachineCommand>{command});
        EXPECT_TRUE(ParseMachineControl(message.data(), message.size(), 0x23).empty());
    }
    EXPECT_EQ(MachineControlMessage(Locate({1, 2, 3, 4, FrameRate::Fps25})),
              (Message{0xF0, 0x7F, 0x7F, 0x06, 0x44, 0x06, 0x01, 0x21, 0x02, 0x03, 0x04, 0x00, 0xF7}));
}

// The words the Tape window shows a command in, and the id a message was
// sent to, read where the message is machine control's alone.
TEST(MidiMachineControl, CommandsInWordsAndTheIdSentTo)
{
    using K = MachineCommand::Kind;
    const struct {
        MachineCommand command;
        const char* text;
    } words[] = {
        {{K::Stop, {}}, "stop"},
        {{K::Play, {}}, "play"},
        {{K::DeferredPlay, {}}, "deferred play"},
        {{K::FastForward, {}}, "fast forward"},
        {{K::Rewind, {}}, "rewind"},
        {Locate({1, 0, 5, 12, FrameRate::Fps25}), "locate 01:00:05:12"},
        {Locate({0, 1, 0, 2, FrameRate::Fps2997Drop}), "locate 00:01:00;02"},
        {Locate({23, 59, 59, 23, FrameRate::Fps24}), "locate 23:59:59:23"},
    };
    for (const auto& w : words)
        EXPECT_EQ(CommandText(w.command), w.text);

    const struct {
        const char* what;
        Message bytes;
        std::optional<uint8_t> device;
    } ids[] = {
        {"to 11", {0xF0, 0x7F, 0x11, 0x06, 0x01, 0xF7}, 0x11},
        {"to every device", {0xF0, 0x7F, 0x7F, 0x06, 0x44, 0x06, 0x01, 0x21, 0x02, 0x03, 0x04, 0x00, 0xF7}, 0x7F},
        {"to 0", {0xF0, 0x7F, 0x00, 0x06, 0x02, 0xF7}, 0x00},
        {"a reply", {0xF0, 0x7F, 0x11, 0x07, 0x01, 0xF7}, std::nullopt},
        {"full frame", {0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x20, 0x00, 0x00, 0x00, 0xF7}, std::nullopt},
        {"no end", {0xF0, 0x7F, 0x11, 0x06, 0x01}, std::nullopt},
        {"a status byte as the id", {0xF0, 0x7F, 0x91, 0x06, 0x01, 0xF7}, std::nullopt},
        {"header only", {0xF0, 0x7F, 0x11, 0x06, 0xF7}, std::nullopt},
        {"empty", {}, std::nullopt},
    };
    for (const auto& i : ids)
        EXPECT_EQ(MachineControlDevice(i.bytes.data(), i.bytes.size()), i.device) << i.what;
    EXPECT_EQ(MachineControlDevice(nullptr, 6), std::nullopt);
}

// The tape's time is the counter's metrage over its speed; a DAW's code
// names the time nearest the tape's round the day; and the place of a
// time is the tape's here moved by the events between.
TEST(MidiTapeTime, TimesAndPlacesOfTheCounter)
{
    Counter counter;  // 37.9 mm roller, 19.05 cm/s
    counter.FMetrage = 1905000;
    EXPECT_EQ(TapeSeconds(counter), 10.0);
    counter.FMetrage = -190500;
    EXPECT_EQ(TapeSeconds(counter), -1.0);
    counter.FSpeed = 0;
    EXPECT_FALSE(TapeSeconds(counter));

    const struct {
        TimeCode code;
        double offset;
        double now;
        double seconds;
    } codes[] = {
        {{1, 0, 10, 0, FrameRate::Fps25}, 3600, 0, 10},
        {{23, 59, 58, 0, FrameRate::Fps25}, 0, 0, -2},      // before the zero, not 24 h on
        {{0, 0, 1, 0, FrameRate::Fps25}, 0, 86390, 86401},  // past the day, near the tape
        {{0, 59, 59, 0, FrameRate::Fps24}, 3600, 5, -1},
    };
    for (const auto& c : codes)
        EXPECT_NEAR(*TapeSecondsOfCode(c.code, c.offset, c.now), c.seconds, 1e-9) << c.seconds;
    EXPECT_FALSE(TapeSecondsOfCode({0, 1, 0, 0, FrameRate::Fps2997Drop}, 0, 0));  // a dropped number

    // 10 s at 19.05 cm/s is 1905 mm: 320 events of 5.953 mm.
    Counter standing;
    const struct {
        double seconds;
        int64_t metrage;  // the counter's, um
        int64_t here;
        std::optional<int64_t> place;
    } places[] = {
        {10, 0, 1000, 1320},
        {10, 1905000, 1000, 1000},
        {0, 1905000, 1000, 680},
        {-10, 0, 0, -320},
        {1e12, 0, 0, std::nullopt},
        {std::nan(""), 0, 0, std::nullopt},
    };
    for (const auto& c : places) {
        standing.FMetrage = c.metrage;
        EXPECT_EQ(PlaceOfTapeSeconds(c.seconds, standing, c.here), c.place) << c.seconds;
    }
    standing.FMetrage = 0;
    standing.FDiameter = 0;
    EXPECT_FALSE(PlaceOfTapeSeconds(1, standing, 0));
    standing.FDiameter = 37900;
    standing.FSpeed = 0;
    EXPECT_FALSE(PlaceOfTapeSeconds(1, standing, 0));
}

}  // namespace
}  // namespace reelwise::midi

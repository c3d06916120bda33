// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// A roller sensor's lines and the counter they move: the protocol's lines,
// cut from a port's bytes however they arrive, and the counter moved by
// the differences of the board's counts as its step buttons move it.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "counter/Counter.h"
#include "counter/CounterConstants.h"
#include "sensor/SensorCounter.h"
#include "sensor/SensorLine.h"
#include "sensor/SensorReader.h"

namespace reelwise {
namespace {

using Kind = SensorLine::Kind;

TEST(SensorLine, CountsNotesAndWhatIsSkipped)
{
    const struct {
        const char* line;
        Kind kind;
        int64_t count;
    } cases[] = {
        {"1234", Kind::Count, 1234},
        {" -17 ", Kind::Count, -17},
        {"+5", Kind::Count, 5},
        {"+-5", Kind::Skipped, 0},  // one sign at most
        {"-+5", Kind::Skipped, 0},
        {"0", Kind::Count, 0},
        {"9223372036854775807", Kind::Count, std::numeric_limits<int64_t>::max()},
        {"-9223372036854775808", Kind::Count, std::numeric_limits<int64_t>::min()},
        {"1234*04", Kind::Count, 1234},  // '1' ^ '2' ^ '3' ^ '4' is 0x04
        {"-17*2B", Kind::Count, -17},    // '-' ^ '1' ^ '7' is 0x2B
        // Every byte before the "*" counts, blanks too: "%6ld*%02X" prints
        // "  1234*04" (two blanks cancel) and "   123*10" (' ' ^ '1' ^ '2' ^ '3').
        {"  1234*04", Kind::Count, 1234},
        {"   123*10", Kind::Count, 123},
        {"   123*30", Kind::Skipped, 0},  // the XOR of the digits alone
        {"1234 *24", Kind::Count, 1234},
        {"1234*04  ", Kind::Count, 1234},
        {"# quadrature counter, 20 edges a turn", Kind::Note, 0},
        {"#", Kind::Note, 0},
        {"# alive", Kind::Note, 0},
        {"# reelwise quadrature counter 1.0", Kind::Start, 0},
        {"#reelwise", Kind::Start, 0},
        {"# reelwiser", Kind::Note, 0},
        {"1234*05", Kind::Skipped, 0},  // a wrong checksum
        {"1234*0", Kind::Skipped, 0},
        {"1234*0g", Kind::Skipped, 0},
        {"9223372036854775808", Kind::Skipped, 0},  // beyond 64 bits
        {"12 34", Kind::Skipped, 0},
        {"1.5", Kind::Skipped, 0},
        {"", Kind::Note, 0},  // a blank line is nothing
        {" \t ", Kind::Note, 0},
        {"-", Kind::Skipped, 0},
        {"++1", Kind::Skipped, 0},
        {"count=12", Kind::Skipped, 0},
        {"\x1b[2J", Kind::Skipped, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const SensorLine parsed = ParseSensorLine(c.line);
        EXPECT_EQ(parsed.kind, c.kind);
        EXPECT_EQ(parsed.count, c.count);
    }
}

// The board's time after the count, and the supply reel's turns after it:
// 32 bits each, no sign, under the checksum.
TEST(SensorLine, TheBoardsTimeAndReelTravelWithTheCount)
{
    const std::optional<uint32_t> none;
    const struct {
        const char* line;
        Kind kind;
        int64_t count;
        std::optional<uint32_t> micros, reel;
    } cases[] = {
        {"1234", Kind::Count, 1234, none, none},
        {"1234,5000000", Kind::Count, 1234, 5000000, none},
        {" -17 , 7 ", Kind::Count, -17, 7, none},
        {"5,4294967295", Kind::Count, 5, 4294967295u, none},
        {"1234,5000000*1D", Kind::Count, 1234, 5000000, none},
        {"1234,5000000*1C", Kind::Skipped, 0, none, none},
        {"5,4294967296", Kind::Skipped, 0, none, none},  // beyond the register
        {"5,-1", Kind::Skipped, 0, none, none},
        {"5,+1", Kind::Skipped, 0, none, none},
        {"5,", Kind::Skipped, 0, none, none},
        {",5", Kind::Skipped, 0, none, none},
        {"5,1.5", Kind::Skipped, 0, none, none},
        {"5,1,2", Kind::Count, 5, 1, 2},
        {"1234,5000000,17", Kind::Count, 1234, 5000000, 17},
        {" 5 , 1 , 4294967295 ", Kind::Count, 5, 1, 4294967295u},
        {"1234,5000000,17*37", Kind::Count, 1234, 5000000, 17},
        {"1234,5000000,17*36", Kind::Skipped, 0, none, none},
        {"5,1,4294967296", Kind::Skipped, 0, none, none},
        {"5,1,-2", Kind::Skipped, 0, none, none},
        {"5,,2", Kind::Skipped, 0, none, none},  // no reel without the board's time
        {"5,1,", Kind::Skipped, 0, none, none},
        {"5,1,2,3", Kind::Skipped, 0, none, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const SensorLine parsed = ParseSensorLine(c.line);
        EXPECT_EQ(parsed.kind, c.kind);
        EXPECT_EQ(parsed.count, c.count);
        EXPECT_EQ(parsed.boardMicroseconds, c.micros);
        EXPECT_EQ(parsed.reelTurns, c.reel);
    }
}

// The lines of bytes cut anywhere: whole lines only, a line too long
// skipped whole while no more than a line's bound is held.
TEST(SensorLine, LinesFromBytesAsTheyArrive)
{
    std::vector<std::string> lines;
    int tooLong = 0;
    SensorLineSplitter splitter([&](std::string_view line) { lines.emplace_back(line); }, [&] { ++tooLong; });
    // Lines end at LF, CR LF or a CR alone; the bound counts a line
    // without its end, so 80 bytes pass with either end and 81 do not.
    const std::string eighty(80, '8');
    const std::string bytes = "12\r\n13\n\n# hi\r\n" + std::string(1'000'000, 'x') + "\n14\r\n" + eighty + "\r\n" +
                              eighty + "\n" + eighty + "9\r\n20\r21\r\r22\n15";
    for (size_t cut : {size_t{1}, size_t{3}, size_t{7}, size_t{4096}}) {
        SCOPED_TRACE(cut);
        lines.clear();
        tooLong = 0;
        splitter.Restart();
        splitter.Feed("\n");  // the first line end of a connection
        for (size_t at = 0; at < bytes.size(); at += cut)
            splitter.Feed(std::string_view(bytes).substr(at, cut));
        EXPECT_EQ(lines, (std::vector<std::string>{"12", "13", "", "# hi", "14", eighty, eighty, "20", "21", "", "22"}));
        EXPECT_EQ(tooLong, 2);
    }
    // A new connection: a line cut by the end of the last goes with it, and
    // so does all up to its own first line end.
    lines.clear();
    splitter.Feed("17");
    splitter.Restart();
    splitter.Feed("46\r");
    splitter.Feed("\n16\n");
    EXPECT_EQ(lines, std::vector<std::string>{"16"});
}

// The board's answers to the program's commands: a kind of their own, each
// one's checksum (the "!" summed too, as Python's functools.reduce of XOR
// over the line gives it) required, any other shape skipped.
TEST(SensorLine, TheBoardsAnswersAreTheirOwnKind)
{
    using Answer = BoardAnswer::Kind;
    const struct {
        const char* line;
        Kind kind;
        BoardAnswer answer;
    } cases[] = {
        {"!ok,7*3E", Kind::Answer, {Answer::Ok, 7, ""}},
        {"!ok,0*39", Kind::Answer, {Answer::Ok, 0, ""}},
        {"!ok,65535*39", Kind::Answer, {Answer::Ok, 65535, ""}},
        {"!no,12,verb*20", Kind::Answer, {Answer::No, 12, "verb"}},
        {"!no,12,value*48", Kind::Answer, {Answer::No, 12, "value"}},
        {"!halt,silent*15", Kind::Answer, {Answer::Halt, 0, "silent"}},
        {"!halt,why-2_x*42", Kind::Answer, {Answer::Halt, 0, "why-2_x"}},  // a newer board's reason, kept
        {"  !ok,3*3A", Kind::Answer, {Answer::Ok, 3, ""}},                 // two blanks cancel in the sum
        {"!ok,7*3E  ", Kind::Answer, {Answer::Ok, 7, ""}},
        {"!ok,7*3e", Kind::Answer, {Answer::Ok, 7, ""}},
        {"!ok,7", Kind::Skipped, {}},  // no checksum: a garbled line could end a drive
        {"!ok,7*3F", Kind::Skipped, {}},
        {"!ok,7*3", Kind::Skipped, {}},
        {"!ok,7*3E0", Kind::Skipped, {}},
        {"!ok,65536*3A", Kind::Skipped, {}},  // beyond a command's number
        {"!ok,-1*15", Kind::Skipped, {}},
        {"!ok,+1*13", Kind::Skipped, {}},
        {"!ok, 3*1A", Kind::Skipped, {}},
        {"!ok,*09", Kind::Skipped, {}},
        {"!ok,3,4*22", Kind::Skipped, {}},
        {"!no,12*0F", Kind::Skipped, {}},  // no reason
        {"!no,12,*23", Kind::Skipped, {}},
        {"!no,x,verb*5B", Kind::Skipped, {}},
        {"!halt,*1C", Kind::Skipped, {}},
        {"!halt,a b*3F", Kind::Skipped, {}},
        {"!halt,silent,1*08", Kind::Skipped, {}},
        {"!yes,3*51", Kind::Skipped, {}},
        {"!OK,3*3A", Kind::Skipped, {}},
        {"!12,stop*16", Kind::Skipped, {}},  // a command, echoed: no answer
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const SensorLine parsed = ParseSensorLine(c.line);
        EXPECT_EQ(parsed.kind, c.kind);
        EXPECT_EQ(parsed.count, 0);
        EXPECT_EQ(parsed.answer, c.answer);
    }
}

// The reader hands the answers on in their order, with the board's start
// notes among them, and counts them neither as counts nor as lines skipped;
// an answer with a wrong checksum is skipped as any bad line.
TEST(SensorReader, AnswersGoOnBesideTheCounts)
{
    using Answer = BoardAnswer::Kind;
    const struct {
        const char* what;
        std::string bytes;
        std::vector<int64_t> counts;
        std::vector<BoardAnswer> answers;
        int64_t skipped;
    } cases[] = {
        {"counts alone", "\n10\n11\n", {10, 11}, {}, 0},
        {"answers between counts", "\n10\n!ok,7*3E\n11\r\n!no,12,value*48\r\n12\n",
         {10, 11, 12}, {{Answer::Ok, 7, ""}, {Answer::No, 12, "value"}}, 0},
        {"a halt and a restart", "\n10\n!halt,silent*15\n# reelwise counter 1.0\n3\n",
         {10, 3}, {{Answer::Halt, 0, "silent"}, {Answer::Started, 0, ""}}, 0},
        {"a garbled answer", "\n10\n!ok,7*3F\n!ok,7\n11\n", {10, 11}, {}, 2},
        {"answers alone", "\n!ok,1*38\n!ok,2*3B\n", {}, {{Answer::Ok, 1, ""}, {Answer::Ok, 2, ""}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cut anywhere, the bytes bring the same.
        for (size_t cut : {size_t{1}, size_t{5}, size_t{4096}}) {
            SCOPED_TRACE(cut);
            SensorReader reader;
            SensorReader::Round round;
            reader.Restart(round);
            for (size_t at = 0; at < c.bytes.size(); at += cut)
                reader.Feed(std::string_view(c.bytes).substr(at, cut), round);
            std::vector<int64_t> counts;
            for (const SensorCount& count : round.counts)
                counts.push_back(count.count);
            EXPECT_EQ(counts, c.counts);
            EXPECT_EQ(round.answers, c.answers);
            EXPECT_EQ(round.skipped, c.skipped);
            EXPECT_EQ(reader.SkippedLines(), c.skipped);
        }
    }
}

// The counter as the board's counts move it, worked out with the counter's
// rules at 37.9 mm: a step of one event across each mode's limit as "<" or
// ">" does, and longer runs in steps of at most 65535 events.
TEST(SensorCounter, TheBoardsCountsMoveTheCounterAsItsStepsDo)
{
    const struct {
        const char* what;
        int mode;
        int32_t start;                 // the counter's count when the board's first count arrives
        std::vector<int64_t> counts;   // the board's counts, the first the reference
        int32_t events;                // the counter's count after them
    } cases[] = {
        {"a count on", cmSigned6, 0, {1000, 1001}, 1},
        {"a lost line costs nothing", cmSigned6, 0, {1000, 1001, 1005, 1004}, 4},
        {"past mode 0's top, as >", cmSigned6, 460786, {7, 8}, -460787},
        {"past mode 3's bottom, as <", cmSigned7Tenths, -460786, {7, 6}, 460787},
        {"past mode 1's top to zero", cmUnsigned6, 5759836, {0, 1}, 0},
        {"below mode 2's zero to its top", cmUnsigned6Tenths, 0, {0, -1}, 460786},
        {"70000 events: 65535, then 4465", cmUnsigned6Tenths, 0, {0, 70000}, 70000},
        // 7 steps of 65535 (458745, kept) and 41255, past the top: as one
        // step of 500000 lands, at -421574
        {"500000 events past mode 0's top", cmSigned6, 0, {0, 500000}, -421574},
        // 1000000 back in mode 2: wrapped below zero twice, as 1000000 "<" do
        {"1000000 back, two wraps", cmUnsigned6Tenths, 0, {0, -1000000}, 382361},
        {"a board's register wrapping is one event on", cmSigned6, 0,
         {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()}, 1},
        {"a jump beyond 2^31 is a new reference", cmSigned6, 0, {0, 3'000'000'000, 3'000'000'005}, 5},
        {"2^31 + 1 is a new reference", cmSigned6, 0, {0, (int64_t{1} << 31) + 1}, 0},
        // 2^31 events moves: 32768 steps of 65535 and one of 32768, in mode
        // 0 each wrapping as it passes a limit
        {"2^31 moves", -1, 0, {0, int64_t{1} << 31}, std::numeric_limits<int32_t>::min()},
        {"a repeated count is no step", cmSigned6, 0, {5, 5, 5}, 0},
        {"an exact multiple of 65535 has no step of 0", -1, 0, {0, 131070}, 131070},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Counter counter;
        counter.FEvents = c.start;
        counter.FMetrage = counter.EventsToMetrage(c.start);
        SensorCounter sensor;
        EXPECT_EQ(sensor.Take(c.counts[0], counter, c.mode), SensorCounter::Taken::Reference);
        for (size_t i = 1; i < c.counts.size(); ++i)
            sensor.Take(c.counts[i], counter, c.mode);
        EXPECT_EQ(counter.FEvents, c.events);
        EXPECT_EQ(counter.FMetrage, counter.EventsToMetrage(counter.FEvents));
    }
    // A count marked as a reference moves nothing, whatever came before.
    {
        Counter counter;
        SensorCounter sensor;
        sensor.Take(100, counter, cmSigned6);
        EXPECT_EQ(sensor.Take(SensorCount{7, true}, counter, cmSigned6), SensorCounter::Taken::Reference);
        EXPECT_EQ(sensor.Moved(), 0);
        sensor.Take(SensorCount{9, false}, counter, cmSigned6);
        EXPECT_EQ(counter.FEvents, 2);
        EXPECT_EQ(sensor.Moved(), 2);  // the tape's own movement, beside the counter
        sensor.Take(SensorCount{9 + (int64_t{1} << 32), false}, counter, cmSigned6);
        EXPECT_EQ(sensor.Moved(), 0);  // a new reference moves neither
    }
    // A new connection's first count is a reference again: no jump.
    Counter counter;
    SensorCounter sensor;
    sensor.Take(100, counter, cmSigned6);
    sensor.Take(110, counter, cmSigned6);
    sensor.Restart();
    EXPECT_EQ(sensor.Take(5000, counter, cmSigned6), SensorCounter::Taken::Reference);
    EXPECT_EQ(counter.FEvents, 10);
}

// A roller so large that one step of 65535 events spans a mode's whole
// range: the steps are cut to half the range, so that the counter still
// wraps at every limit it passes, as that many presses of ">" would. An
// event of a 533 mm roller is 533000 x 3.14158 / 20 = 83723.107 um, so
// mode 0's range (5486.4 m) is 65530 whole events: the step is 32765. At
// 266 mm mode 2's 2743.2 m are 65653 events of 41783.014 um; at 3331 mm
// mode 1's 34290 m are 65535 of 523230.149 um; at 65535 mm mode 3's are 532.
TEST(SensorCounter, ALargeRollerWrapsAtEveryLimitItPasses)
{
    const struct {
        uint32_t diameter;  // um
        int mode;
        int64_t step;       // the largest step
    } cases[] = {
        {37900, cmSigned6, 65535},        {533000, cmSigned6, 32765},  {266000, cmUnsigned6Tenths, 32826},
        {3331000, cmUnsigned6, 32767},    {65535000, cmSigned7Tenths, 266}, {37900, -1, 65535},
        {0, cmSigned6, 65535},  // no event has a length: nothing wraps
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.diameter);
        Counter counter;
        counter.FDiameter = c.diameter;
        EXPECT_EQ(SensorCounter::StepFor(counter, c.mode), c.step);
        if (c.diameter == 0)
            continue;
        // 200000 events on from 0, one at a time and as one jump of the board.
        Counter stepped = counter;
        for (int i = 0; i < 200000; ++i)
            stepped.StepEvents(1, c.mode);
        SensorCounter sensor;
        sensor.Take(0, counter, c.mode);
        sensor.Take(200000, counter, c.mode);
        EXPECT_EQ(counter.FEvents, stepped.FEvents);
        EXPECT_EQ(counter.FMetrage, stepped.FMetrage);
    }
}

// A speed of 0 (a settings file's) fails every step at the reading, after
// the count and the metrage moved: every step of a jump is made all the
// same, and the error comes after the last.
TEST(SensorCounter, AFailingStepLosesNoMovement)
{
    Counter counter;
    counter.FSpeed = 0;
    SensorCounter sensor;
    sensor.Take(0, counter, cmSigned6);
    EXPECT_THROW(sensor.Take(70000, counter, cmSigned6), EDivByZero);
    EXPECT_EQ(counter.FEvents, 70000);
    EXPECT_EQ(counter.FMetrage, counter.EventsToMetrage(70000));
    EXPECT_THROW(sensor.Take(70001, counter, cmSigned6), EDivByZero);
    EXPECT_EQ(counter.FEvents, 70001);
}

}  // namespace
}  // namespace reelwise

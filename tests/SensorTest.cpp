// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// A roller sensor's lines and the counter they move: the protocol's lines,
// cut from a port's bytes however they arrive, and the counter moved by
// the differences of the board's counts as its step buttons move it.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "counter/Counter.h"
#include "counter/CounterConstants.h"
#include "sensor/SensorCounter.h"
#include "sensor/SensorLine.h"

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
        {"1234\r", Kind::Count, 1234},  // CR LF
        {" -17 ", Kind::Count, -17},
        {"+5", Kind::Count, 5},
        {"0", Kind::Count, 0},
        {"9223372036854775807", Kind::Count, std::numeric_limits<int64_t>::max()},
        {"-9223372036854775808", Kind::Count, std::numeric_limits<int64_t>::min()},
        {"1234*04", Kind::Count, 1234},  // '1' ^ '2' ^ '3' ^ '4' is 0x04
        {"-17*2B", Kind::Count, -17},    // '-' ^ '1' ^ '7' is 0x2B
        {"# quadrature counter, 20 edges a turn", Kind::Note, 0},
        {"#", Kind::Note, 0},
        {"1234*05", Kind::Skipped, 0},  // a wrong checksum
        {"1234*0", Kind::Skipped, 0},
        {"1234*0g", Kind::Skipped, 0},
        {"9223372036854775808", Kind::Skipped, 0},  // beyond 64 bits
        {"12 34", Kind::Skipped, 0},
        {"1.5", Kind::Skipped, 0},
        {"", Kind::Skipped, 0},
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

// The lines of bytes cut anywhere: whole lines only, a line too long
// skipped whole while no more than a line's bound is held.
TEST(SensorLine, LinesFromBytesAsTheyArrive)
{
    std::vector<std::string> lines;
    int tooLong = 0;
    SensorLineSplitter splitter([&](std::string_view line) { lines.emplace_back(line); }, [&] { ++tooLong; });
    const std::string bytes = "12\r\n13\n\n# hi\r\n" + std::string(1'000'000, 'x') + "\n14\r\n15";
    for (size_t cut : {size_t{1}, size_t{3}, size_t{7}, size_t{4096}}) {
        SCOPED_TRACE(cut);
        lines.clear();
        tooLong = 0;
        splitter.Restart();
        for (size_t at = 0; at < bytes.size(); at += cut)
            splitter.Feed(std::string_view(bytes).substr(at, cut));
        EXPECT_EQ(lines, (std::vector<std::string>{"12\r", "13", "", "# hi\r", "14\r"}));
        EXPECT_EQ(tooLong, 1);
    }
    // A line cut by the end of a connection goes with it.
    lines.clear();
    splitter.Restart();
    splitter.Feed("16\n");
    EXPECT_EQ(lines, std::vector<std::string>{"16"});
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
    // A new connection's first count is a reference again: no jump.
    Counter counter;
    SensorCounter sensor;
    sensor.Take(100, counter, cmSigned6);
    sensor.Take(110, counter, cmSigned6);
    sensor.Restart();
    EXPECT_EQ(sensor.Take(5000, counter, cmSigned6), SensorCounter::Taken::Reference);
    EXPECT_EQ(counter.FEvents, 10);
}

}  // namespace
}  // namespace reelwise

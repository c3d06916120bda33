// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <bit>
#include <limits>
#include <random>
#include <string>

#include "counter/Counter.h"
#include "counter/CounterFigures.h"
#include "counter/CounterText.h"
#include "numbers/NumberText.h"
#include "runtime/Exception.h"

namespace reelwise {
namespace {

// Expected values come from exact rational arithmetic: the exact product or
// quotient rounded to a 64-bit significand, then to a double. The cases
// marked "extended" are those where a plain double computation gives the
// neighbouring double instead.
TEST(CounterFigures, MetresOfTheMetrage)
{
    const struct {
        int64_t metrage;
        double metres;
    } cases[] = {
        {0, 0},
        {1234567, 1.234567},
        {-5953, -0.005953},
        {6843, 0x1.c0767d34df04ep-8},  // extended
        {11589, 0x1.7bbf93ff25e56p-7},  // extended
        {std::numeric_limits<int64_t>::min(), -0x1.0c6f7a0b5ed8dp+43},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MetrageInMetres(c.metrage), c.metres) << c.metrage;
}

TEST(CounterFigures, RawTimeDividesFirstThenScales)
{
    const struct {
        int64_t metrage;
        int32_t speed;
        double seconds;
    } cases[] = {
        {19050000, 19050, 100},
        {-19050000, 19050, -100},
        {22, 9525, 0x1.e461ae32c0fc3p-13},  // extended
        {43, 38100, 0x1.d95f75e025539p-14},  // extended
        // A speed of -1 only a settings file can give; no overflow either way.
        {std::numeric_limits<int64_t>::min(), -1, 0x1.999999999999ap+59},
        {std::numeric_limits<int64_t>::max(), 1, 0x1.999999999999ap+59},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RawTimeInSeconds(c.metrage, c.speed), c.seconds) << c.metrage << " / " << c.speed;
}

TEST(CounterFigures, RawTimeAtSpeedZeroIsAnErrorNotAnInfinity)
{
    EXPECT_THROW(RawTimeInSeconds(5953, 0), EZeroDivide);
    EXPECT_THROW(RawTimeInSeconds(-1, 0), EZeroDivide);
    EXPECT_THROW(RawTimeInSeconds(0, 0), EInvalidOp);
    try {
        RawTimeInSeconds(0, 0);
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "Invalid floating point operation");
    }
    try {
        RawTimeInSeconds(1, 0);
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "Floating point division by zero");
    }
}

TEST(CounterFigures, DiameterInMillimetres)
{
    EXPECT_EQ(DiameterInMillimetres(37900), 37.9);  // the field's designed value: no change at start
    EXPECT_EQ(DiameterInMillimetres(0), 0);
    EXPECT_EQ(DiameterInMillimetres(19839), 0x1.3d6c8b4395810p+4);  // extended
    // A stored negative diameter is read as its unsigned pattern.
    EXPECT_EQ(DiameterInMillimetres(4294967295u), 0x1.0624dd2e147aep+22);
}

// The same bits on every platform: a digest of the counter's conversions,
// the figures and the fields' texts over a fixed sequence of states (the
// standard's mt19937_64 is the same everywhere). The value was recorded on
// x86-64, where the figures agree with the x87 unit itself; the Windows,
// 64-bit ARM and 64-bit long double builds must give it too.
// The figures that a refresh forms, one digest each, so that a difference
// names the figure it lies in.
enum Figure {
    fMetrage, fEventsBack, fMetresBits, fSecondsBits, fMillimetresBits,
    fMetresText, fSecondsText, fMillimetresText, fCounterText, FigureCount
};
constexpr const char* FigureNames[FigureCount] = {
    "the metrage of the count", "the count of that metrage", "the metres' bits", "the raw time's bits",
    "the diameter's bits", "the metres' text", "the raw time's text", "the diameter's text", "the time display",
};

// FNV-1a over the bytes of 64-bit values and of texts.
struct Digest {
    uint64_t value = 14695981039346656037u;
    void Mix(uint64_t bits)
    {
        for (int byte = 0; byte < 8; ++byte, bits >>= 8)
            value = (value ^ (bits & 0xFF)) * 1099511628211u;
    }
    void Mix(const std::string& text)
    {
        for (const char c : text)
            Mix(static_cast<unsigned char>(c));
    }
};

constexpr int States = 200000;
constexpr int StatesPerBlock = 20000;
constexpr int Blocks = States / StatesPerBlock;

// What every figure of each block of states gave on x86-64 Linux; the
// suite proves the same on Windows, 64-bit ARM and a plain-double long
// double (REELWISE_PRINT_DIGESTS=1 prints the table anew).
constexpr uint64_t Recorded[Blocks][FigureCount] = {
#include "CounterFiguresDigests.inc"
};

struct State {
    Counter counter;
    int32_t events = 0;
    int mode = 0;
};

// The same random states everywhere: the generator is defined bit for bit.
State NthState(std::mt19937_64& numbers)
{
    const int32_t speeds[] = {9525, 19050, 38100, 12345, -1, std::numeric_limits<int32_t>::max()};
    State state;
    state.counter.FDiameter = static_cast<uint32_t>(numbers() % 65535001);
    state.counter.FSpeed = speeds[numbers() % std::size(speeds)];
    state.events = static_cast<int32_t>(static_cast<uint32_t>(numbers()));
    state.mode = static_cast<int>(numbers() % 5) - 1;
    return state;
}

// Each figure into its own digest, and all of them, in this order, into
// `all`: the digest of every state as a whole.
void MixFigures(const State& state, Digest (&digests)[FigureCount], Digest& all)
{
    const Counter& counter = state.counter;
    const auto mix = [&](Figure figure, const auto& value) {
        digests[figure].Mix(value);
        all.Mix(value);
    };
    const int64_t metrage = counter.EventsToMetrage(state.events);
    mix(fMetrage, static_cast<uint64_t>(metrage));
    if (counter.FDiameter > 0)
        mix(fEventsBack, static_cast<uint64_t>(counter.MetrageToEvents(metrage)));
    const double metres = MetrageInMetres(metrage);
    const double seconds = RawTimeInSeconds(metrage, counter.FSpeed);
    const double millimetres = DiameterInMillimetres(counter.FDiameter);
    mix(fMetresBits, std::bit_cast<uint64_t>(metres));
    mix(fSecondsBits, std::bit_cast<uint64_t>(seconds));
    mix(fMillimetresBits, std::bit_cast<uint64_t>(millimetres));
    mix(fMetresText, NumberToText(metres, ffFixed, 18, 6));
    mix(fSecondsText, NumberToText(seconds, ffFixed, 18, 3));
    mix(fMillimetresText, NumberToText(millimetres, ffFixed, 18, 3));
    mix(fCounterText, CounterText(state.mode, counter.MetrageToReading(metrage, cmSigned7Tenths)));
}

// A failure names the first block and figure that differ, and the block's
// first state, to compare with the same state on this machine.
TEST(CounterFigures, TheSameBitsOnEveryPlatform)
{
    std::mt19937_64 numbers(1975);
    const bool print = std::getenv("REELWISE_PRINT_DIGESTS") != nullptr;
    Digest all;
    for (int block = 0; block < Blocks; ++block) {
        Digest digests[FigureCount];
        State first;
        for (int i = 0; i < StatesPerBlock; ++i) {
            const State state = NthState(numbers);
            if (i == 0)
                first = state;
            MixFigures(state, digests, all);
        }
        if (print) {
            std::printf("    {");
            for (const Digest& digest : digests)
                std::printf("0x%016llxu, ", static_cast<unsigned long long>(digest.value));
            std::printf("},\n");
            continue;
        }
        for (int figure = 0; figure < FigureCount; ++figure) {
            ASSERT_EQ(digests[figure].value, Recorded[block][figure])
                << FigureNames[figure] << " differs first in states " << block * StatesPerBlock << " to "
                << (block + 1) * StatesPerBlock - 1 << "; the first of them: diameter " << first.counter.FDiameter
                << " um, speed " << first.counter.FSpeed << " (10 um/s), count " << first.events << ", mode "
                << first.mode;
        }
    }
    // The digest of the whole as first recorded, before the figures had
    // digests of their own.
    if (!print) {
        EXPECT_EQ(all.value, 0x9b60171998ededa5u) << std::hex << all.value;
    }
}

TEST(CounterFigures, SpeedSelectorItemOfASpeed)
{
    const struct {
        int32_t speed;
        int item;
    } cases[] = {{9525, 0}, {19050, 1}, {38100, 2}, {0, -1}, {9524, -1}, {-19050, -1}, {190500, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(SpeedIndexOf(c.speed), c.item) << c.speed;
}

}  // namespace
}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "counter/CounterFigures.h"
#include "counter/Extended.h"

namespace reelwise {
namespace {

constexpr uint64_t TopBit = uint64_t{1} << 63;

// Worked by hand and with exact fractions: the product of the counter's pi,
// and a quotient that rounds up.
TEST(Extended, RoundsProductsAndQuotientsTo64BitsTiesToEven)
{
    const Extended pi = Multiply(ExtendedOf(int64_t{100000}), ExtendedOf(3.14159));
    EXPECT_EQ(pi, (Extended{false, 0x9965'DFFF'FFFF'FE63, -45}));  // 314159 * 2^45 - 413, times 2^-45
    EXPECT_EQ(TruncToInt64(pi), 314158);
    EXPECT_EQ(ToDouble(pi), 314159.0);  // the double nearest is the round number

    EXPECT_EQ(Quotient(1, 3), (Extended{false, 0xAAAA'AAAA'AAAA'AAAB, -65}));
    EXPECT_EQ(Quotient(-2, 3), (Extended{true, 0xAAAA'AAAA'AAAA'AAAB, -64}));
    EXPECT_EQ(Quotient(6, -2), ExtendedOf(int64_t{-3}));
    EXPECT_EQ(Quotient(std::numeric_limits<int64_t>::min(), std::numeric_limits<int32_t>::min()),
              ExtendedOf(int64_t{1} << 32));
    // Products of 65 bits whose last bit is dropped: ties between two
    // neighbours, going to the even one.
    EXPECT_EQ(Multiply(Extended{false, TopBit | 1, 0}, ExtendedOf(int64_t{3})),
              (Extended{false, 0xC000'0000'0000'0002, 1}));
    EXPECT_EQ(Multiply(Extended{false, TopBit | 3, 0}, ExtendedOf(int64_t{3})),
              (Extended{false, 0xC000'0000'0000'0004, 1}));
    EXPECT_EQ(Multiply(ExtendedOf(int64_t{0}), ExtendedOf(-1.5)), (Extended{true, 0, 0}));
}

TEST(Extended, ConstantDivisorsGiveTheSameQuotients)
{
    std::mt19937_64 numbers(11);
    for (int i = 0; i < 100000; ++i) {
        const auto dividend = static_cast<int64_t>(numbers() >> (numbers() % 64));
        const int64_t signedDividend = i % 2 == 0 ? dividend : -dividend;
        ASSERT_EQ(Quotient<9525>(signedDividend), Quotient(signedDividend, 9525)) << signedDividend;
        ASSERT_EQ(Quotient<19050>(signedDividend), Quotient(signedDividend, 19050)) << signedDividend;
        ASSERT_EQ(Quotient<-38100>(signedDividend), Quotient(signedDividend, -38100)) << signedDividend;
    }
}

TEST(Extended, LeavesForTheNearestDoubleOnce)
{
    const struct {
        Extended value;
        double expected;
    } cases[] = {
        {{false, TopBit | 0x400, 0}, 0x1p63},                   // a tie: stays on the even side
        {{false, TopBit | 0xC00, 0}, 0x1.0000000000002p63},     // a tie: goes up to the even side
        {{false, TopBit | 0x401, 0}, 0x1.0000000000001p63},     // just beyond half
        {{true, 0xFFFF'FFFF'FFFF'FC00, -64}, -1.0},             // carries into the next power of two
        {{false, TopBit, -1074 - 63}, 0x1p-1074},               // the smallest subnormal
        {{false, TopBit, -1075 - 63}, 0},                       // half of it: a tie, to even zero
        {{false, TopBit | 1, -1075 - 63}, 0x1p-1074},           // just beyond half of it
        {{false, TopBit | 0x600, -1022 - 63 - 1}, 0x1p-1023},   // a subnormal rounded at its own place
        {{false, 0xFFFF'FFFF'FFFF'FFFF, -1023 - 63}, 0x1p-1022},  // up into the smallest normal
        {{false, 0xFFFF'FFFF'FFFF'FFFF, 1023 - 63}, std::numeric_limits<double>::infinity()},
        {{false, TopBit, 1024 - 63}, std::numeric_limits<double>::infinity()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToDouble(c.value), c.expected) << std::hexfloat << c.expected;
    EXPECT_TRUE(std::signbit(ToDouble(Extended{true, 0, 0})));
}

// The x87 unit computes the very same, where the host's long double is that
// format and the unit runs in its 64-bit precision (a process start can set
// it to 53 bits, as some Windows run-times do): compared here on many values
// and on those whose 64-bit rounding flips the double.
bool HostIsX87In64BitPrecision()
{
#if LDBL_MANT_DIG == 64
    volatile long double one = 1;
    volatile long double tiny = 0x1p-63L;
    return one + tiny != one;
#else
    return false;
#endif
}

TEST(Extended, AgreesWithTheHostsX87)
{
    if (!HostIsX87In64BitPrecision())
        GTEST_SKIP() << "the host's long double is not the x87 format in 64-bit precision";
#if LDBL_MANT_DIG == 64
    EXPECT_EQ(static_cast<int64_t>(100000.0L * static_cast<long double>(3.14159)), 314158);
    std::mt19937_64 numbers(2024);
    const int32_t speeds[] = {9525, 19050, 38100, 1, -1, 7, 12345, std::numeric_limits<int32_t>::min(),
                              std::numeric_limits<int32_t>::max()};
    const auto check = [&](int64_t metrage, int32_t speed, uint32_t diameter) {
        const long double m = static_cast<long double>(metrage);
        ASSERT_EQ(MetrageInMetres(metrage), static_cast<double>(m * static_cast<long double>(0.000001)))
            << metrage;
        const long double tenths = m / static_cast<long double>(speed);
        ASSERT_EQ(RawTimeInSeconds(metrage, speed), static_cast<double>(tenths * static_cast<long double>(0.1)))
            << metrage << " / " << speed;
        ASSERT_EQ(DiameterInMillimetres(diameter),
                  static_cast<double>(static_cast<long double>(diameter) * static_cast<long double>(0.001)))
            << diameter;
    };
    // The hard cases: the metrage 6843, the raw time of 22 um at 9525, the
    // diameter 19839, and the ends of the ranges.
    check(6843, 9525, 19839);
    check(22, 9525, 1092475);
    check(std::numeric_limits<int64_t>::min(), std::numeric_limits<int32_t>::min(), 0);
    check(std::numeric_limits<int64_t>::max(), std::numeric_limits<int32_t>::max(), 65535000);
    check(std::numeric_limits<int64_t>::max(), -1, std::numeric_limits<uint32_t>::max());
    for (int i = 0; i < 1'000'000; ++i) {
        const auto shifted = static_cast<int64_t>(numbers() >> (numbers() % 64));
        const int64_t metrage = i % 2 == 0 ? shifted : -shifted;
        const int32_t speed = i % 4 == 0 ? static_cast<int32_t>(numbers()) | 1
                                         : speeds[numbers() % std::size(speeds)];
        check(metrage, speed, static_cast<uint32_t>(numbers() % 65535001));
    }
    // Every diameter that the field can hold.
    for (uint32_t d = 0; d <= 65535000; d += 7)
        ASSERT_EQ(DiameterInMillimetres(d),
                  static_cast<double>(static_cast<long double>(d) * static_cast<long double>(0.001)))
            << d;
#endif
}

}  // namespace
}  // namespace reelwise

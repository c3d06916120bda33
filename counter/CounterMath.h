// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

// Integer helpers of the counter. A hardware counter works on fixed-width
// registers, so the counter keeps the low bits of a result wherever a value
// outgrows its field; these helpers do that without undefined behaviour.

#include <cmath>
#include <cstdint>
#include <limits>

#include "runtime/Exception.h"

namespace reelwise {

// The low 32 bits of a value, read as a signed event count or reading.
//   Low32(0x1'0000'0005) -> 5      Low32(0xFFFF'FFFF) -> -1
constexpr int32_t Low32(int64_t value) noexcept
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// value * Factor / divisor, truncated toward zero, for a divisor from 1 to
// MaxDivisor; the low 64 bits where the result itself does not fit. The
// product may need more than 64 bits, so value is split at the divisor
// first: value = q * divisor + r, both parts of one sign, and the result is
// q * Factor + r * Factor / divisor, where |r| * Factor stays below
// MaxDivisor * Factor: the build refuses bounds for which that could leave
// 63 bits.
//   ScaleTrunc<3, 2>(-7, 2) -> -10      ScaleTrunc<100000, 3>(2^62, 3) -> low 64 bits
template <int64_t Factor, int64_t MaxDivisor>
constexpr int64_t ScaleTrunc(int64_t value, int64_t divisor) noexcept
{
    static_assert(Factor > 0 && MaxDivisor > 0, "a positive factor and divisor");
    static_assert(MaxDivisor - 1 <= std::numeric_limits<int64_t>::max() / Factor,
                  "(MaxDivisor - 1) * Factor must fit 63 bits");
    const int64_t whole = value / divisor;
    const int64_t part = value % divisor * Factor / divisor;
    // Unsigned, so that a result beyond 64 bits keeps its low bits.
    return static_cast<int64_t>(static_cast<uint64_t>(whole) * static_cast<uint64_t>(Factor) +
                                static_cast<uint64_t>(part));
}

// 32-bit addition that wraps like the counter's register:
//   AddWrap32(2147483647, 1) -> -2147483648
constexpr int32_t AddWrap32(int32_t a, int32_t b) noexcept
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// 32-bit negation as the register forms it: the lowest value is its own.
//   NegateWrap32(5) -> -5      NegateWrap32(-2147483648) -> -2147483648
constexpr int32_t NegateWrap32(int32_t a) noexcept
{
    return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
}

// Signed division truncating toward zero (-7 / 2 -> -3). A zero divisor is
// the run time's "Division by zero"; the one quotient that does not fit,
// INT64_MIN / -1, wraps to INT64_MIN as the register would.
inline int64_t DivTrunc(int64_t dividend, int64_t divisor)
{
    if (divisor == 0) {
        throw EDivByZero();
    }
    if (divisor == -1) {
        return static_cast<int64_t>(0 - static_cast<uint64_t>(dividend));
    }
    return dividend / divisor;
}

// A typed number truncated toward zero into [low, high]; beyond the range it
// stops at the nearer end, and a not-a-number counts as 0.
//   TruncClamp(-3.9, -10, 10) -> -3     TruncClamp(1e300, -10, 10) -> 10
inline int64_t TruncClamp(double value, int64_t low, int64_t high) noexcept
{
    if (std::isnan(value)) {
        return 0 < low ? low : (0 > high ? high : 0);
    }
    const double truncated = std::trunc(value);
    if (truncated <= static_cast<double>(low)) {
        return low;
    }
    if (truncated >= static_cast<double>(high)) {
        return high;
    }
    return static_cast<int64_t>(truncated);
}

}  // namespace reelwise

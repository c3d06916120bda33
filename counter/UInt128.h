// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <bit>
#include <cstdint>

namespace reelwise {

// An unsigned 128-bit integer from two 64-bit halves, in plain C++: the
// counter's extended arithmetic needs the full product of two 64-bit
// significands on every compiler, also those without a 128-bit type.
struct UInt128 {
    uint64_t high = 0;
    uint64_t low = 0;

    friend constexpr bool operator==(const UInt128&, const UInt128&) = default;
};

// The full product of two 64-bit numbers, from four 32-bit partial products.
//   MultiplyFull(2^63, 4) -> {high 2, low 0}
constexpr UInt128 MultiplyFull(uint64_t a, uint64_t b) noexcept
{
    constexpr uint64_t Low32Bits = 0xFFFF'FFFFu;
    const uint64_t aLow = a & Low32Bits, aHigh = a >> 32;
    const uint64_t bLow = b & Low32Bits, bHigh = b >> 32;
    const uint64_t lowLow = aLow * bLow;
    const uint64_t highLow = aHigh * bLow;
    const uint64_t lowHigh = aLow * bHigh;
    const uint64_t highHigh = aHigh * bHigh;
    // The middle column never overflows: each term is below 2^64 - 2^33 + 2.
    const uint64_t middle = (lowLow >> 32) + (highLow & Low32Bits) + (lowHigh & Low32Bits);
    return {highHigh + (highLow >> 32) + (lowHigh >> 32) + (middle >> 32), (middle << 32) | (lowLow & Low32Bits)};
}

// Count of significant bits: 0 for zero, 128 when the top bit is set.
constexpr int BitWidth(const UInt128& value) noexcept
{
    return static_cast<int>(value.high != 0 ? 64 + std::bit_width(value.high) : std::bit_width(value.low));
}

// Shifts left by 0..127 bits.
constexpr UInt128 ShiftLeft(const UInt128& value, int bits) noexcept
{
    if (bits == 0)
        return value;
    if (bits >= 64)
        return {value.low << (bits - 64), 0};
    return {(value.high << bits) | (value.low >> (64 - bits)), value.low << bits};
}

}  // namespace reelwise

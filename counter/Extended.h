// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <bit>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "counter/UInt128.h"

namespace reelwise {

// A number in the extended format that the counter's figures are formed in:
// a 64-bit significand, every result rounded to nearest with ties to even,
// exactly as a floating-point unit in 64-bit precision mode rounds. Built
// from integers so that every platform gives the same bits, whatever its
// own long double is (the x87 format, a plain double, or a 113-bit quad).
//
// The value is significand * 2^exponent; a non-zero significand has its top
// bit set. The exponent is not limited: the counter's values stay far inside
// the range of a double, and only the final rounding to a double knows that
// type's limits.
struct Extended {
    bool negative = false;
    uint64_t significand = 0;
    int exponent = 0;

    friend constexpr bool operator==(const Extended&, const Extended&) = default;
};

namespace extended_detail {

constexpr int SignificandBits = 64;

constexpr uint64_t Magnitude(int64_t value) noexcept
{
    // Through unsigned arithmetic, so that the lowest int64 has one too.
    return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

constexpr Extended Normalised(bool negative, uint64_t magnitude, int exponent) noexcept
{
    if (magnitude == 0)
        return {negative, 0, 0};
    const int shift = SignificandBits - static_cast<int>(std::bit_width(magnitude));
    return {negative, magnitude << shift, exponent - shift};
}

// The significand `high` rounded by the dropped bits `rest` (aligned at the
// top, any bit below them folded into the lowest): to nearest, ties to even.
constexpr Extended RoundedHalves(bool negative, uint64_t high, uint64_t rest, int exponent) noexcept
{
    constexpr uint64_t Half = uint64_t{1} << 63;
    if (rest > Half || (rest == Half && (high & 1) != 0)) {
        if (++high == 0)  // carried out of the top: the next power of two
            return {negative, Half, exponent + 1};
    }
    return {negative, high, exponent};
}

// Rounds value * 2^exponent to 64 significant bits, to nearest, ties to
// even. `sticky` says that non-zero bits follow below the value; it is only
// set with at least 65 significant bits, so that the rounding bit is known.
constexpr Extended Rounded(bool negative, const UInt128& value, int exponent, bool sticky) noexcept
{
    const int width = BitWidth(value);
    if (width <= SignificandBits)
        return Normalised(negative, value.low, exponent);
    // The top bit to the top of the high half: the high half is then the
    // significand and the low half the dropped bits, aligned at its top.
    const int lead = 128 - width;
    const uint64_t high = lead == 0 ? value.high : (value.high << lead) | (value.low >> (64 - lead));
    const uint64_t rest = (value.low << lead) | (sticky ? 1 : 0);
    return RoundedHalves(negative, high, rest, exponent + SignificandBits - lead);
}

}  // namespace extended_detail

// An integer, exactly: every int64 fits a 64-bit significand.
//   ExtendedOf(int64_t{-3}) -> {negative, 0xC000'0000'0000'0000, -62}
constexpr Extended ExtendedOf(int64_t value) noexcept
{
    return extended_detail::Normalised(value < 0, extended_detail::Magnitude(value), 0);
}

// A finite double, exactly (its 53 bits fit). Not for infinities or NaNs.
constexpr Extended ExtendedOf(double value) noexcept
{
    constexpr int MantissaBits = 52;
    constexpr int ExponentBias = 1075;  // 1023, and the mantissa read as an integer
    const auto bits = std::bit_cast<uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const auto biased = static_cast<int>((bits >> MantissaBits) & 0x7FF);
    const uint64_t mantissa = bits & ((uint64_t{1} << MantissaBits) - 1);
    if (biased == 0)  // zero or subnormal
        return extended_detail::Normalised(negative, mantissa, 1 - ExponentBias);
    return extended_detail::Normalised(negative, mantissa | (uint64_t{1} << MantissaBits), biased - ExponentBias);
}

// The product, rounded to 64 significant bits.
//   Multiply(ExtendedOf(int64_t{100000}), ExtendedOf(3.14159)) is
//   314159 - 413 * 2^-45, where a double product would be 314159 exactly.
constexpr Extended Multiply(const Extended& a, const Extended& b) noexcept
{
    const bool negative = a.negative != b.negative;
    if (a.significand == 0 || b.significand == 0)
        return {negative, 0, 0};
    // Two significands with their top bits set: 127 or 128 bits.
    const UInt128 product = MultiplyFull(a.significand, b.significand);
    const int exponent = a.exponent + b.exponent + extended_detail::SignificandBits;
    if ((product.high >> 63) != 0)
        return extended_detail::RoundedHalves(negative, product.high, product.low, exponent);
    return extended_detail::RoundedHalves(negative, (product.high << 1) | (product.low >> 63), product.low << 1,
                                          exponent - 1);
}

namespace extended_detail {

// The quotient of two magnitudes, the divisor from 1 to 2^31 (the magnitude
// of an int32, which the callers pass): a larger one leaves the second
// division too few bits. The divisor may be a std::integral_constant, so
// that the compiler divides by a constant.
template <typename Denominator>
constexpr Extended QuotientOfMagnitudes(bool negative, uint64_t numerator, Denominator denominator) noexcept
{
    if (numerator == 0)
        return {negative, 0, 0};
    // The dividend moves to the top first, so that the first division gives
    // at least 32 bits of quotient; the remainder is below the divisor, so it
    // can move up by `step` bits and still fit, and the second division gives
    // `step` bits more: 128 - 2 * 31 = 66 bits in all, enough for 64 and the
    // rounding bit, for any divisor but 2^31, which leaves no remainder.
    // What remains after that only counts as zero or not.
    const int lead = SignificandBits - static_cast<int>(std::bit_width(numerator));
    const int step = SignificandBits - static_cast<int>(std::bit_width(static_cast<uint64_t>(denominator)));
    const uint64_t top = numerator << lead;
    const uint64_t first = top / denominator;
    uint64_t remainder = top % denominator;
    if (remainder == 0)
        return Normalised(negative, first, -lead);
    const uint64_t shifted = remainder << step;
    UInt128 quotient = ShiftLeft(UInt128{0, first}, step);
    quotient.low |= shifted / denominator;
    remainder = shifted % denominator;
    const int exponent = -lead - step;
    return Rounded(negative, quotient, exponent, remainder != 0);
}

}  // namespace extended_detail

// The quotient of two integers, rounded to 64 significant bits. The divisor
// must not be 0: callers decide what a division by zero means to them.
//   Quotient(1, 3) -> 0xAAAA'AAAA'AAAA'AAAB * 2^-65 (1/3, rounded up)
constexpr Extended Quotient(int64_t dividend, int32_t divisor) noexcept
{
    return extended_detail::QuotientOfMagnitudes((dividend < 0) != (divisor < 0),
                                                 extended_detail::Magnitude(dividend),
                                                 extended_detail::Magnitude(divisor));
}

// The same for a divisor known when the program is built, which the
// compiler turns into multiplications.
template <int32_t Divisor>
    requires(Divisor != 0)
constexpr Extended Quotient(int64_t dividend) noexcept
{
    constexpr uint64_t Magnitude = extended_detail::Magnitude(Divisor);
    static_assert(Magnitude <= uint64_t{1} << 31, "the quotient holds for divisors up to 2^31");
    return extended_detail::QuotientOfMagnitudes((dividend < 0) != (Divisor < 0),
                                                 extended_detail::Magnitude(dividend),
                                                 std::integral_constant<uint64_t, Magnitude>{});
}

// The nearest double (ties to even), as a value leaves the extended format
// for a double: rounded once, also where it lands among the subnormals.
constexpr double ToDouble(const Extended& x) noexcept
{
    constexpr int MantissaBits = 52;
    constexpr int MinExponent = -1022, MaxExponent = 1023;
    const uint64_t sign = x.negative ? uint64_t{1} << 63 : 0;
    if (x.significand == 0)
        return std::bit_cast<double>(sign);
    const int exponent = x.exponent + 63;  // of the leading bit
    if (exponent > MaxExponent)
        return std::bit_cast<double>(sign | (uint64_t{0x7FF} << MantissaBits));
    if (exponent >= MinExponent) {
        // A normal double: 11 bits go.
        constexpr uint64_t DroppedMask = 0x7FF, Half = 0x400;
        const uint64_t mantissa = x.significand >> 11;
        const uint64_t rest = x.significand & DroppedMask;
        const uint64_t up = (rest > Half || (rest == Half && (mantissa & 1) != 0)) ? 1 : 0;
        // The mantissa's top bit lands on the exponent's lowest: a carry to
        // 2^53 moves to the next exponent by itself, past the largest one
        // to infinity.
        const auto biased = static_cast<uint64_t>(exponent - MinExponent);
        return std::bit_cast<double>(sign + (biased << MantissaBits) + mantissa + up);
    }
    // A subnormal keeps fewer bits, none below the smallest one.
    const int kept = MantissaBits + 1 - (MinExponent - exponent);
    if (kept < 0)
        return std::bit_cast<double>(sign);
    const int dropped = 64 - kept;  // 12..64
    const uint64_t mantissa = dropped == 64 ? 0 : x.significand >> dropped;
    const uint64_t rest = dropped == 64 ? x.significand : x.significand & ((uint64_t{1} << dropped) - 1);
    const uint64_t half = uint64_t{1} << (dropped - 1);
    const uint64_t rounded = mantissa + ((rest > half || (rest == half && (mantissa & 1) != 0)) ? 1 : 0);
    // A carry into bit 52 makes the smallest normal: the same bit pattern.
    return std::bit_cast<double>(sign | rounded);
}

// Truncated toward zero; a value beyond the int64 range stops at its end.
constexpr int64_t TruncToInt64(const Extended& x) noexcept
{
    if (x.significand == 0 || x.exponent <= -64)
        return 0;
    if (x.exponent >= 0)  // at least 2^63
        return x.negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    const uint64_t magnitude = x.significand >> -x.exponent;  // below 2^63
    return x.negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
}

}  // namespace reelwise

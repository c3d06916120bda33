// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "fuzz/ExactDecimal.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace reelwise::fuzz {
namespace {

// A natural number in base 10^9, lowest limb first.
class Natural {
public:
    explicit Natural(uint64_t value)
    {
        do {
            limbs_.push_back(static_cast<uint32_t>(value % Base));
            value /= Base;
        } while (value != 0);
    }

    void Multiply(uint32_t factor)
    {
        uint64_t carry = 0;
        for (uint32_t& limb : limbs_) {
            const uint64_t product = uint64_t{limb} * factor + carry;
            limb = static_cast<uint32_t>(product % Base);
            carry = product / Base;
        }
        while (carry != 0) {
            limbs_.push_back(static_cast<uint32_t>(carry % Base));
            carry /= Base;
        }
    }

    // factor^count, in factors small enough that one limb times one factor
    // fits 64 bits.
    void MultiplyByPower(uint32_t factor, int count, uint32_t chunk, int chunkCount)
    {
        for (; count >= chunkCount; count -= chunkCount)
            Multiply(chunk);
        for (; count > 0; --count)
            Multiply(factor);
    }

    std::string Decimal() const
    {
        std::string text = std::to_string(limbs_.back());
        for (size_t i = limbs_.size() - 1; i-- > 0;) {
            char limb[10];
            std::snprintf(limb, sizeof limb, "%09u", limbs_[i]);
            text += limb;
        }
        return text;
    }

private:
    static constexpr uint64_t Base = 1'000'000'000;
    std::vector<uint32_t> limbs_;
};

}  // namespace

ExactDecimal ExactDecimalOf(double magnitude)
{
    // magnitude = mantissa * 2^power, mantissa a whole number below 2^53.
    int binaryExponent = 0;
    const double fraction = std::frexp(magnitude, &binaryExponent);
    constexpr int MantissaBits = 53;
    Natural number(static_cast<uint64_t>(std::ldexp(fraction, MantissaBits)));
    const int power = binaryExponent - MantissaBits;

    // 2^-k = 5^k / 10^k: a negative power of two becomes decimal places.
    int decimalPlaces = 0;
    if (power >= 0) {
        number.MultiplyByPower(2, power, 1u << 29, 29);
    } else {
        number.MultiplyByPower(5, -power, 1220703125u, 13);  // 5^13
        decimalPlaces = -power;
    }
    ExactDecimal exact;
    exact.digits = number.Decimal();
    exact.exponent = static_cast<int>(exact.digits.size()) - decimalPlaces;
    exact.digits.erase(exact.digits.find_last_not_of('0') + 1);
    return exact;
}

}  // namespace reelwise::fuzz

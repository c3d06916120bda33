// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "numbers/NumberText.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <fast_float/fast_float.h>

namespace reelwise {

namespace {

// Exponents are read only until they reach this; a further digit is refused.
constexpr int ExponentLimit = 500;
// Significant digits that the quick conversion gathers: 19 always fit 64 bits.
constexpr int MaxMantissaDigits = 19;

[[noreturn]] void ThrowNotANumber(std::string_view text)
{
    std::string message;
    message.reserve(text.size() + 40);
    message.append("'").append(text).append("' is not a valid floating point value");
    throw EConvertError(message);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Where the parts of a typed number stand, and its first digits as an
// integer for the quick conversion.
struct NumberSyntax {
    bool valid = false;
    bool negative = false;
    size_t integerBegin = 0, integerEnd = 0;
    size_t fractionBegin = 0, fractionEnd = 0;
    size_t numberEnd = 0;  // after the exponent's last digit
    bool separator = false;
    int exponent = 0;  // with its sign
    uint64_t mantissa = 0;  // the digits without the separator...
    int mantissaDigits = 0;  // ...as long as they fit: at most 19
    bool mantissaComplete = true;
};

NumberSyntax ScanNumber(std::string_view text, char decimalSeparator)
{
    NumberSyntax number;
    const size_t n = text.size();
    size_t i = 0;
    const auto digits = [&](size_t& begin, size_t& end) {
        begin = i;
        for (; i < n && IsDigit(text[i]); ++i) {
            if (number.mantissaDigits < MaxMantissaDigits) {
                number.mantissa = number.mantissa * 10 + static_cast<uint64_t>(text[i] - '0');
                number.mantissaDigits += number.mantissa != 0 ? 1 : 0;
            } else {
                number.mantissaComplete = false;
            }
        }
        end = i;
    };
    while (i < n && text[i] == ' ') {
        ++i;
    }
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        number.negative = text[i] == '-';
        ++i;
    }
    digits(number.integerBegin, number.integerEnd);
    number.fractionBegin = number.fractionEnd = i;
    if (i < n && text[i] == decimalSeparator) {
        number.separator = true;
        ++i;
        digits(number.fractionBegin, number.fractionEnd);
    }
    if (number.integerBegin == number.integerEnd && !number.separator) {
        return number;
    }
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            ++i;
        }
        for (; i < n && IsDigit(text[i]); ++i) {
            if (number.exponent >= ExponentLimit) {
                return number;
            }
            number.exponent = number.exponent * 10 + (text[i] - '0');
        }
        if (negativeExponent) {
            number.exponent = -number.exponent;
        }
    }
    number.numberEnd = i;
    while (i < n && text[i] == ' ') {
        ++i;
    }
    number.valid = i == n;
    return number;
}

// Typed numbers are short: up to 2^53 with a power of ten up to 22 either
// way, one multiplication or division of two exact doubles gives the nearest
// double at once.
bool FastValue(const NumberSyntax& number, double& value)
{
    constexpr double PowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr uint64_t ExactIntegers = uint64_t{1} << 53;
    if (!number.mantissaComplete || number.mantissa > ExactIntegers) {
        return false;
    }
    const int power = number.exponent - static_cast<int>(number.fractionEnd - number.fractionBegin);
    if (power < -22 || power > 22) {
        return false;
    }
    const double mantissa = static_cast<double>(number.mantissa);
    value = power < 0 ? mantissa / PowersOfTen[-power] : mantissa * PowersOfTen[power];
    return true;
}

// The decimal digits of the smallest number that the extended format (64-bit
// significand, largest value (2^64 - 1) * 2^16320, about 1.18973e4932) can no
// longer hold: the midpoint (2^65 - 1) * 2^16319 between its largest value
// and the next power of two, which rounds up, ties going to the even side.
// Worked out once, in base 10^9 limbs, least significant first.
const std::string& ExtendedOverflowDigits()
{
    static const std::string digits = [] {
        constexpr uint64_t LimbBase = 1'000'000'000;
        std::vector<uint64_t> limbs{1};
        const auto multiply = [&](uint64_t factor) {  // factor below 2^34: no limb product overflows
            uint64_t carry = 0;
            for (uint64_t& limb : limbs) {
                const uint64_t product = limb * factor + carry;
                limb = product % LimbBase;
                carry = product / LimbBase;
            }
            for (; carry != 0; carry /= LimbBase)
                limbs.push_back(carry % LimbBase);
        };
        // (2^65 - 1) * 2^16319 = 2^16384 - 2^16319: both powers, then the
        // difference limb by limb.
        constexpr int PowerStep = 30;
        for (int power = 0; power < 16319; power += PowerStep)
            multiply(uint64_t{1} << std::min(PowerStep, 16319 - power));
        std::vector<uint64_t> low = limbs;  // 2^16319
        multiply(uint64_t{1} << 32);
        multiply(uint64_t{1} << 33);  // 2^16384
        uint64_t borrow = 0;
        for (size_t i = 0; i < limbs.size(); ++i) {
            const uint64_t subtrahend = (i < low.size() ? low[i] : 0) + borrow;
            borrow = limbs[i] < subtrahend ? 1 : 0;
            limbs[i] = limbs[i] + borrow * LimbBase - subtrahend;
        }
        std::string text = std::to_string(limbs.back());
        for (size_t i = limbs.size() - 1; i-- > 0;) {
            const std::string limb = std::to_string(limbs[i]);
            text.append(9 - limb.size(), '0').append(limb);
        }
        return text;
    }();
    return digits;
}

// Whether a number beyond the largest double still lies within the extended
// range, decided from its digits alone: by the power of ten of its first
// significant digit, and where that is the bound's own, digit by digit.
bool FitsExtended(std::string_view significant, int64_t leadingPower)
{
    const std::string& bound = ExtendedOverflowDigits();
    const auto boundPower = static_cast<int64_t>(bound.size()) - 1;
    if (leadingPower != boundPower)
        return leadingPower < boundPower;
    const size_t common = std::min(significant.size(), bound.size());
    const int order = significant.substr(0, common).compare(std::string_view(bound).substr(0, common));
    if (order != 0)
        return order < 0;
    // Equal as far as both go: below the bound only if the bound goes on
    // with a non-zero digit where the number has none.
    return bound.find_first_not_of('0', common) != std::string::npos &&
           significant.find_first_not_of('0', common) == std::string_view::npos;
}

// Any other number: fast_float, which rounds correctly however many digits
// there are, and the extended range to tell an overflow of the double from a
// number beyond all range.
double ExactValue(std::string_view text, const NumberSyntax& number)
{
    const std::string_view integer = text.substr(number.integerBegin, number.integerEnd - number.integerBegin);
    const std::string_view fraction = text.substr(number.fractionBegin, number.fractionEnd - number.fractionBegin);
    const size_t firstInteger = integer.find_first_not_of('0');
    const size_t firstFraction = fraction.find_first_not_of('0');
    if (firstInteger == std::string_view::npos && firstFraction == std::string_view::npos) {
        return 0;  // zeros, or a lone decimal separator
    }

    // In the reader's own form: "." as the separator, the exponent whole.
    std::string plain;
    plain.reserve(integer.size() + fraction.size() + 8);
    plain.append(integer).append(".").append(fraction).append("e").append(std::to_string(number.exponent));
    double value = 0;
    fast_float::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (!std::isinf(value))
        return value;  // a number below the smallest double is 0 or subnormal

    // The power of ten of the first significant digit, and the digits from it.
    std::string significant;
    int64_t leadingPower = number.exponent;
    if (firstInteger != std::string_view::npos) {
        leadingPower += static_cast<int64_t>(integer.size() - firstInteger) - 1;
        significant.append(integer.substr(firstInteger)).append(fraction);
    } else {
        leadingPower -= static_cast<int64_t>(firstFraction) + 1;
        significant.append(fraction.substr(firstFraction));
    }
    if (FitsExtended(significant, leadingPower))
        throw EOverflow();
    ThrowNotANumber(text);
}

}  // namespace

double TextToNumber(std::string_view text, char decimalSeparator)
{
    const NumberSyntax number = ScanNumber(text, decimalSeparator);
    if (!number.valid) {
        ThrowNotANumber(text);
    }
    double value = 0;
    if (!FastValue(number, value)) {
        value = ExactValue(text, number);
    }
    return number.negative ? -value : value;
}

}  // namespace reelwise

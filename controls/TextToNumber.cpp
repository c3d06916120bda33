#include "controls/NumberText.h"

#include <charconv>
#include <string>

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

// Any other number: std::from_chars, and the extended range to tell an
// overflow of the double from a number beyond all range.
double ExactValue(std::string_view text, const NumberSyntax& number)
{
    const std::string_view integer = text.substr(number.integerBegin, number.integerEnd - number.integerBegin);
    const std::string_view fraction = text.substr(number.fractionBegin, number.fractionEnd - number.fractionBegin);
    const size_t firstInteger = integer.find_first_not_of('0');
    const size_t firstFraction = fraction.find_first_not_of('0');
    if (firstInteger == std::string_view::npos && firstFraction == std::string_view::npos) {
        return 0;  // zeros, or a lone decimal separator
    }

    // std::from_chars reads "." as the separator.
    std::string copy(text.substr(number.integerBegin, number.numberEnd - number.integerBegin));
    if (number.separator) {
        copy[number.integerEnd - number.integerBegin] = '.';
    }
    const char* begin = copy.data();
    const char* end = begin + copy.size();

    double value = 0;
    if (std::from_chars(begin, end, value).ec != std::errc::result_out_of_range) {
        return value;
    }
    // Too large or too small for a double: the power of ten of the first
    // significant digit says which.
    int64_t leadingPower = number.exponent;
    if (firstInteger != std::string_view::npos) {
        leadingPower += static_cast<int64_t>(integer.size() - firstInteger) - 1;
    } else {
        leadingPower -= static_cast<int64_t>(firstFraction) + 1;
    }
    if (leadingPower < 0) {
        return 0;
    }
    // A number that the extended format still holds overflows only the double.
    long double extended = 0;
    if (std::from_chars(begin, end, extended).ec == std::errc{}) {
        throw EOverflow();
    }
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

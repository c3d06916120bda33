// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// Any bytes as a typed number, read with "." and with "," as the decimal
// separator. The reader must give the nearest double of a text of the
// accepted form or throw one of its two errors with its exact message, and
// a number that the fixed form writes with 18 significant digits must come
// back through the writer and the reader unchanged.
//
// The expected outcome comes from the form itself, checked character by
// character here, from the C library's correctly rounded strtod, and from the
// extended format's bound worked out here in plain decimal arithmetic:
// nothing of the reader's own code, and nothing of the host's long double.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "numbers/NumberText.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/RoundTrip.h"

namespace {

using namespace reelwise;
using reelwise::fuzz::Check;
using reelwise::fuzz::Fail;

// The number a text of the accepted form stands for, in the plain form that
// strtod reads ("-12.5e-3"); nothing when the form is not kept.
std::optional<std::string> PlainForm(std::string_view text, char separator)
{
    constexpr int ExponentLimit = 500;
    size_t i = 0;
    const auto digitAt = [&](size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    while (i < text.size() && text[i] == ' ')
        ++i;
    std::string plain;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        plain += text[i++];
    std::string integer, fraction;
    while (digitAt(i))
        integer += text[i++];
    const bool hasSeparator = i < text.size() && text[i] == separator;
    if (hasSeparator) {
        ++i;
        while (digitAt(i))
            fraction += text[i++];
    }
    if (integer.empty() && !hasSeparator)
        return std::nullopt;
    int exponent = 0;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        for (; digitAt(i); ++i) {
            if (exponent >= ExponentLimit)
                return std::nullopt;
            exponent = exponent * 10 + (text[i] - '0');
        }
    }
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i != text.size())
        return std::nullopt;
    plain += (integer.empty() ? "0" : integer) + "." + (fraction.empty() ? "0" : fraction) + "e" +
             (negativeExponent ? "-" : "") + std::to_string(exponent);
    return plain;
}

// The smallest number that the extended format no longer holds, the midpoint
// (2^65 - 1) * 2^16319 above its largest value, in decimal digits: 2^16319
// by doubling a digit string (16 doublings at a time), times 2^65 - 1 as
// 2^65 times it less itself.
const std::string& ExtendedBound()
{
    static const std::string bound = [] {
        std::vector<int64_t> digits{1};  // least significant first
        const auto doubled = [](std::vector<int64_t>& number, int times) {
            int64_t carry = 0;
            for (int64_t& digit : number) {
                digit = (digit << times) + carry;
                carry = digit / 10;
                digit %= 10;
            }
            for (; carry != 0; carry /= 10)
                number.push_back(carry % 10);
        };
        for (int done = 0; done < 16319; done += 16)
            doubled(digits, std::min(16, 16319 - done));
        std::vector<int64_t> shifted = digits;
        for (int done = 0; done < 65; done += 16)
            doubled(shifted, std::min(16, 65 - done));
        int64_t borrow = 0;
        for (size_t i = 0; i < shifted.size(); ++i) {
            int64_t digit = shifted[i] - (i < digits.size() ? digits[i] : 0) - borrow;
            borrow = digit < 0 ? 1 : 0;
            shifted[i] = digit + borrow * 10;
        }
        while (shifted.size() > 1 && shifted.back() == 0)
            shifted.pop_back();
        std::string text;
        for (auto it = shifted.rbegin(); it != shifted.rend(); ++it)
            text += static_cast<char>('0' + *it);
        return text;
    }();
    return bound;
}

// Whether the number of the plain form "[sign]I.Fe[sign]X" is at least the
// extended bound, comparing decimal digit strings aligned at the point.
bool BeyondExtended(const std::string& plain)
{
    const size_t point = plain.find('.');
    const size_t e = plain.find('e');
    const size_t signLength = plain[0] == '+' || plain[0] == '-' ? 1 : 0;
    std::string digits = plain.substr(signLength, point - signLength) + plain.substr(point + 1, e - point - 1);
    // The value is digits * 10^(power - digits.size()), power counting the
    // integer digits plus the exponent.
    int64_t power = static_cast<int64_t>(point - signLength) + std::stoll(plain.substr(e + 1));
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        return false;
    digits.erase(0, first);
    power -= static_cast<int64_t>(first);
    const std::string& bound = ExtendedBound();
    const auto boundPower = static_cast<int64_t>(bound.size());
    if (power != boundPower)
        return power > boundPower;
    const size_t length = std::max(digits.size(), bound.size());
    digits.resize(length, '0');
    std::string paddedBound = bound;
    paddedBound.resize(length, '0');
    return digits >= paddedBound;
}

enum class Outcome { Number, NotANumber, Overflow };

struct Expected {
    Outcome outcome;
    double value;
};

Expected ExpectedOf(std::string_view text, char separator)
{
    const std::optional<std::string> plain = PlainForm(text, separator);
    if (!plain)
        return {Outcome::NotANumber, 0};
    const double value = std::strtod(plain->c_str(), nullptr);
    if (std::isinf(value))
        return {BeyondExtended(*plain) ? Outcome::NotANumber : Outcome::Overflow, 0};
    return {Outcome::Number, value};
}

bool SameDouble(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void CheckText(std::string_view text, char separator)
{
    const Expected expected = ExpectedOf(text, separator);
    const auto shown = [text] { return std::string(text); };
    try {
        const double value = TextToNumber(text, separator);
        Check(expected.outcome == Outcome::Number, [&] { return "'" + shown() + "' was read as a number"; });
        Check(SameDouble(value, expected.value),
              [&] { return "'" + shown() + "' was not read as the nearest double"; });
        reelwise::fuzz::CheckRoundTrip(value, separator);
    } catch (const EConvertError& error) {
        Check(expected.outcome == Outcome::NotANumber, [&] { return "'" + shown() + "' was refused as no number"; });
        Check(error.Message() == "'" + shown() + "' is not a valid floating point value",
              [&] { return "wrong message: " + error.Message(); });
    } catch (const EOverflow& error) {
        Check(expected.outcome == Outcome::Overflow, [&] { return "'" + shown() + "' was taken as an overflow"; });
        Check(error.Message() == "Floating point overflow", [&] { return "wrong message: " + error.Message(); });
    } catch (...) {
        Fail("'" + shown() + "' raised an error of another kind");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckText(text, '.');
    CheckText(text, ',');
    return 0;
}

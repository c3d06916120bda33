// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "numbers/NumberText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "runtime/TextBuffer.h"

namespace reelwise {

namespace {

// Every double is first taken to this many significant decimal digits.
constexpr int DecimalDigits = 18;
constexpr int MinPrecision = 2;

// A finite non-zero magnitude as 0.d1 d2 ... dn times 10^exponent: exponent is
// the count of digits before the decimal point (37.9 -> 2, 0.5 -> 0,
// 0.0004 -> -3). count 0 means the number is zero.
struct Decimal {
    char digits[DecimalDigits + 1] = {};
    int count = 0;
    int exponent = 0;
};

// The 18-digit decimal nearest to |value|, ties to the even digit.
Decimal ToDecimal(double magnitude)
{
    // A whole number below 10^18 is its own 18-digit decimal: its digits,
    // then zeros. The quick way for counts, which are most of the numbers.
    constexpr double WholeLimit = 1e18;
    if (magnitude < WholeLimit && magnitude == std::trunc(magnitude)) {
        Decimal decimal;
        const auto end = std::to_chars(decimal.digits, decimal.digits + DecimalDigits,
                                       static_cast<uint64_t>(magnitude)).ptr;
        const auto length = static_cast<int>(end - decimal.digits);
        std::fill(end, decimal.digits + DecimalDigits, '0');
        decimal.count = DecimalDigits;
        decimal.exponent = length;
        return decimal;
    }
    // "d.ddddddddddddddddde+XXX": to_chars rounds exactly, halfway to even.
    char text[32];
    const auto result =
        std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, DecimalDigits - 1);
    Decimal decimal;
    decimal.digits[0] = text[0];
    std::copy(text + 2, text + 1 + DecimalDigits, decimal.digits + 1);
    decimal.count = DecimalDigits;
    // After the digits: 'e', the sign, the power.
    const char* sign = text + 2 + DecimalDigits;
    int power = 0;
    std::from_chars(sign + 1, result.ptr, power);
    decimal.exponent = (*sign == '-' ? -power : power) + 1;
    return decimal;
}

// Keeps the first `keep` digits, rounding half up on the digit after them;
// a carry past the first digit (or rounding up from none) gives "1" and one
// more integer digit. Trailing zeros go.
void RoundTo(Decimal& decimal, int keep)
{
    if (keep < 0) {
        decimal.count = 0;
        return;
    }
    if (keep < decimal.count) {
        const bool up = decimal.digits[keep] >= '5';
        decimal.count = keep;
        if (up) {
            int i = keep - 1;
            while (i >= 0 && decimal.digits[i] == '9') {
                --i;
            }
            if (i < 0) {
                decimal.digits[0] = '1';
                decimal.count = 1;
                ++decimal.exponent;
            } else {
                ++decimal.digits[i];
                decimal.count = i + 1;
            }
        }
    }
    while (decimal.count > 0 && decimal.digits[decimal.count - 1] == '0') {
        --decimal.count;
    }
}

// The longest text: an exponent form with 255 digits of power.
using NumberBuffer = TextBuffer<320>;

struct Style {
    char decimalSeparator = '.';
    char thousandsSeparator = '\0';  // none
};

// d1[.d2...]E<power>, the power without "+" and with "-" when negative.
void PutExponentForm(NumberBuffer& out, bool negative, const Decimal& decimal, char separator)
{
    if (negative) {
        out.Put('-');
    }
    out.Put(decimal.digits[0]);
    if (decimal.count > 1) {
        out.Put(separator);
        out.Put(decimal.digits + 1, decimal.count - 1);
    }
    out.Put('E');
    const int power = decimal.exponent - 1;
    if (power < 0) {
        out.Put('-');
    }
    out.PutNumber(power < 0 ? -power : power, 1);
}

// The integer part (with optional group separators), then exactly `decimals`
// decimals when there are any. The decimal has been rounded to fit.
void PutFixedForm(NumberBuffer& out, bool negative, const Decimal& decimal, int decimals, Style style)
{
    if (negative && decimal.count > 0) {
        out.Put('-');
    }
    const int integerDigits = decimal.count == 0 ? 0 : decimal.exponent;
    if (integerDigits <= 0) {
        out.Put('0');
    } else {
        for (int i = 0; i < integerDigits; ++i) {
            if (style.thousandsSeparator != '\0' && i > 0 && (integerDigits - i) % 3 == 0) {
                out.Put(style.thousandsSeparator);
            }
            out.Put(i < decimal.count ? decimal.digits[i] : '0');
        }
    }
    if (decimals <= 0) {
        return;
    }
    out.Put(style.decimalSeparator);
    int written = 0;
    const int leadingZeros = decimal.count == 0 ? 0 : std::min(-integerDigits, decimals);
    out.PutRepeated('0', leadingZeros);
    written += std::max(leadingZeros, 0);
    for (int i = std::max(integerDigits, 0); i < decimal.count && written < decimals; ++i, ++written) {
        out.Put(decimal.digits[i]);
    }
    out.PutRepeated('0', decimals - written);
}

// ffFixed keeps the digits before the point and `digits` after it, within
// `precision` significant digits.
void RoundFixed(Decimal& decimal, int precision, int digits)
{
    RoundTo(decimal, std::min(decimal.exponent + digits, precision));
}

// A rounded decimal in fixed form, or in exponent form when its integer
// digits are more than the precision.
void PutRoundedFixed(NumberBuffer& out, bool negative, const Decimal& decimal, int precision, int digits,
                     Style style)
{
    if (decimal.count > 0 && decimal.exponent > precision) {
        PutExponentForm(out, negative, decimal, style.decimalSeparator);
    } else {
        PutFixedForm(out, negative, decimal, std::min(digits, DecimalDigits), style);
    }
}

void PutGeneral(NumberBuffer& out, bool negative, Decimal decimal, int precision, char separator)
{
    RoundTo(decimal, precision);
    if (decimal.count > 0 && (decimal.exponent > precision || decimal.exponent < -3)) {
        PutExponentForm(out, negative, decimal, separator);
    } else {
        // No trailing zeros: only the decimals that the digits need.
        const int decimals = std::max(decimal.count - decimal.exponent, 0);
        PutFixedForm(out, negative, decimal, decimals, Style{separator, '\0'});
    }
}

void PutScientific(NumberBuffer& out, bool negative, Decimal decimal, int precision, int digits,
                   char separator)
{
    RoundTo(decimal, precision);
    if (negative && decimal.count > 0) {
        out.Put('-');
    }
    const bool zero = decimal.count == 0;
    out.Put(zero ? '0' : decimal.digits[0]);
    out.Put(separator);
    for (int i = 1; i < precision; ++i) {
        out.Put(i < decimal.count ? decimal.digits[i] : '0');
    }
    const int power = zero ? 0 : decimal.exponent - 1;
    out.Put('E');
    out.Put(power < 0 ? '-' : '+');
    out.PutNumber(power < 0 ? -power : power, digits);
}

// The fields' numbers have few decimals, and their text can mostly be
// written from a whole number of units of the last decimal: value * 10^digits
// (a double, within half an ulp of the true product), rounded half up to a
// whole n. Below 2^40 units that product is off by less than 2^-12 of a unit,
// and the 18-digit decimal that the general way rounds first by far less; so
// wherever the product's fraction is not within 1/1000 of one half, both
// ways round to the same n. Near one half, beyond 2^40 units, for more than
// nine decimals, or where the precision keeps fewer digits than n has: the
// general way.
//   FixedFast(2743.194575, 11, 6) -> "2743.194575"     FixedFast(0.125, 11, 2) -> none (a tie)
constexpr double FastUnitsBound = 1099511627776.0;  // 2^40
constexpr double TieMargin = 1e-3;                  // of a unit of the last decimal
constexpr int MaxFastDecimals = 9;
constexpr double PowersOfTen[MaxFastDecimals + 1] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// 10^n as a whole number, for n up to the 18 digits a text keeps.
constexpr auto WholePowersOfTen = [] {
    std::array<uint64_t, DecimalDigits + 1> powers{};
    powers[0] = 1;
    for (size_t n = 1; n < powers.size(); ++n)
        powers[n] = powers[n - 1] * 10;
    return powers;
}();

// The fast text is written straight into the string that is returned (see
// ShortText): its longest, "-1099.511627776" (13 digits below 2^40 units, a
// sign and a point), fits.
bool FixedFast(std::string& text, double value, int precision, int digits, char separator)
{
    if (digits > MaxFastDecimals)
        return false;
    const double units = std::fabs(value) * PowersOfTen[digits];
    if (!(units < FastUnitsBound))
        return false;
    // Truncation is the floor here (0 <= units < 2^40), without a call.
    const auto below = static_cast<uint64_t>(units);
    const double fraction = units - static_cast<double>(below);  // exact: both below 2^40
    if (std::fabs(fraction - 0.5) < TieMargin)
        return false;
    const uint64_t magnitude = below + (fraction > 0.5 ? 1 : 0);
    // n's digits are the significant digits the text keeps (the integer
    // digits and the decimals): all of them, within the precision. Zero has
    // none, and no sign.
    if (magnitude >= WholePowersOfTen[static_cast<size_t>(precision)])
        return false;
    const auto scale = static_cast<uint64_t>(PowersOfTen[digits]);
    const uint64_t whole = magnitude / scale;
    const uint64_t decimals = magnitude % scale;
    const bool negative = magnitude != 0 && std::signbit(value);
    WriteShortText(text, [&](TextWriter& out) {
        if (negative)
            out.Put('-');
        out.PutNumber(static_cast<int64_t>(whole));
        if (digits > 0) {
            out.Put(separator);
            out.PutDigits(decimals, digits);
        }
    });
    return true;
}

// Any number in any format, from its 18-digit decimal.
std::string GeneralText(double value, TFloatFormat format, int p, int d, char decimalSeparator)
{
    NumberBuffer out;
    const bool negative = std::signbit(value);
    Decimal decimal = value == 0 ? Decimal{} : ToDecimal(std::fabs(value));

    const char groups = decimalSeparator == ',' ? '.' : ',';
    switch (format) {
    case ffGeneral:
        PutGeneral(out, negative, decimal, p, decimalSeparator);
        break;
    case ffExponent:
        PutScientific(out, negative, decimal, p, d, decimalSeparator);
        break;
    case ffNumber:
        RoundFixed(decimal, p, d);
        PutRoundedFixed(out, negative, decimal, p, d, Style{decimalSeparator, groups});
        break;
    case ffCurrency:
        // The sign goes before the currency symbol, and only on an amount
        // that does not show as zero.
        RoundFixed(decimal, p, d);
        if (negative && decimal.count > 0) {
            out.Put('-');
        }
        out.Put('$');
        PutRoundedFixed(out, false, decimal, p, d, Style{decimalSeparator, groups});
        break;
    case ffFixed:
    default:
        RoundFixed(decimal, p, d);
        PutRoundedFixed(out, negative, decimal, p, d, Style{decimalSeparator, '\0'});
        break;
    }
    return out.Text();
}

}  // namespace

std::string NumberToText(double value, TFloatFormat format, uint8_t precision, uint8_t digits,
                         char decimalSeparator)
{
    // One string, returned in place: the fast way writes its text into it.
    std::string text;
    const int p = std::clamp(static_cast<int>(precision), MinPrecision, DecimalDigits);
    if (std::isnan(value))
        text = "NAN";
    else if (std::isinf(value))
        text = value < 0 ? "-INF" : "INF";
    else if (format != ffFixed || !FixedFast(text, value, p, digits, decimalSeparator))
        text = GeneralText(value, format, p, digits, decimalSeparator);
    return text;
}

}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// Any double, format, precision, decimals and separator into the number
// writer: it must never fail, and its fixed form must be exactly the text
// that the rules of that form give from the double's exact decimal value,
// read back by the number reader as that text's number.
//
// Input: 8 bytes of the double, then one byte each for the format, the
// precision, the decimals and the separator ("." for an even byte, ",").

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "numbers/NumberText.h"
#include "fuzz/ExactDecimal.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/RoundTrip.h"

namespace {

using namespace reelwise;
using reelwise::fuzz::Check;

constexpr int SignificantDigits = 18;

// Adds one unit in the last place of digits[0, keep), carrying leftwards;
// false when the carry runs past the first digit (all nines).
bool RoundUp(std::string& digits, size_t keep)
{
    digits.resize(keep);
    for (size_t i = keep; i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return true;
        }
        digits[i] = '0';
    }
    return false;
}

// The 18-digit decimal nearest to an exact one, ties to the even digit.
fuzz::ExactDecimal Nearest18(fuzz::ExactDecimal exact)
{
    std::string& d = exact.digits;
    if (d.size() > SignificantDigits) {
        const char next = d[SignificantDigits];
        const bool beyondHalf = d.find_first_not_of('0', SignificantDigits + 1) != std::string::npos;
        const bool odd = (d[SignificantDigits - 1] - '0') % 2 == 1;
        const bool up = next > '5' || (next == '5' && (beyondHalf || odd));
        if (up && !RoundUp(d, SignificantDigits)) {
            d = "1";
            ++exact.exponent;
        }
        d.resize(std::min(d.size(), size_t{SignificantDigits}));
    }
    d.erase(d.find_last_not_of('0') + 1);
    return exact;
}

// The fixed form, step by step as the format's rules give it.
std::string FixedText(double value, int precision, int decimals, char separator)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    const int p = std::clamp(precision, 2, SignificantDigits);

    std::string kept;  // the kept digits; empty for the number zero
    int e = 0;
    if (value != 0) {
        const fuzz::ExactDecimal nearest = Nearest18(fuzz::ExactDecimalOf(std::fabs(value)));
        std::string d = nearest.digits;
        d.resize(SignificantDigits, '0');
        e = nearest.exponent;
        const int keep = std::min(e + decimals, p);
        if (keep >= 0) {
            kept = d.substr(0, static_cast<size_t>(keep));
            const bool up = keep < SignificantDigits && d[static_cast<size_t>(keep)] >= '5';
            if (up && !RoundUp(kept, static_cast<size_t>(keep))) {
                kept = "1";
                ++e;
            }
            kept.erase(kept.find_last_not_of('0') + 1);
        }
    }
    const bool negative = value < 0 && !kept.empty();
    std::string text = negative ? "-" : "";
    if (!kept.empty() && e > p) {
        text += kept.substr(0, 1);
        if (kept.size() > 1)
            text += separator + kept.substr(1);
        return text + "E" + std::to_string(e - 1);
    }
    if (kept.empty())
        e = 0;  // zero: "0" and zero decimals
    size_t used = 0;
    const auto nextDigit = [&] { return used < kept.size() ? kept[used++] : '0'; };
    if (e <= 0) {
        text += '0';
    } else {
        for (int i = 0; i < e; ++i)
            text += nextDigit();
    }
    if (decimals > 0) {
        text += separator;
        const int shown = std::min(decimals, SignificantDigits);
        const int leadingZeros = e < 0 ? std::min(-e, shown) : 0;
        text.append(static_cast<size_t>(leadingZeros), '0');
        for (int i = leadingZeros; i < shown; ++i)
            text += nextDigit();
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t input[12] = {};
    std::memcpy(input, data, std::min(size, sizeof input));
    double value = 0;
    std::memcpy(&value, input, sizeof value);
    const auto format = static_cast<TFloatFormat>(input[8] % (ffCurrency + 1));
    const uint8_t precision = input[9];
    const uint8_t decimals = input[10];
    const char separator = input[11] % 2 == 0 ? '.' : ',';

    const std::string text = NumberToText(value, format, precision, decimals, separator);
    Check(text.find('\0') == std::string::npos, "a NUL in the text");
    if (format != ffFixed)
        return 0;

    const std::string expected = FixedText(value, precision, decimals, separator);
    Check(text == expected, [&] {
        return "fixed form of " + std::to_string(value) + " (" + std::to_string(precision) + ", " +
               std::to_string(decimals) + "): '" + text + "', expected '" + expected + "'";
    });
    if (std::isfinite(value)) {
        std::string plain = expected;
        std::replace(plain.begin(), plain.end(), separator, '.');
        // Rounded up past the largest double ("1.8E308"), the text names a
        // number that only overflows when read.
        const double shown = std::strtod(plain.c_str(), nullptr);
        try {
            const double back = TextToNumber(text, separator);
            Check(back == shown, [&] { return "'" + text + "' reads back as another number"; });
        } catch (const EOverflow&) {
            Check(std::isinf(shown), [&] { return "'" + text + "' overflows when read back"; });
        } catch (...) {
            reelwise::fuzz::Fail("'" + text + "' cannot be read back");
        }
    }
    reelwise::fuzz::CheckRoundTrip(value, separator);
    return 0;
}

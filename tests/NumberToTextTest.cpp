// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "numbers/NumberText.h"

namespace reelwise {
namespace {

struct Case {
    double value;
    TFloatFormat format;
    int precision;
    int digits;
    const char* text;
};

void ExpectTexts(const std::initializer_list<Case>& cases, char separator = '.')
{
    for (const Case& c : cases) {
        EXPECT_EQ(NumberToText(c.value, c.format, static_cast<uint8_t>(c.precision), static_cast<uint8_t>(c.digits),
                               separator),
                  c.text)
            << c.value << " with precision " << c.precision << ", digits " << c.digits;
    }
}

TEST(NumberToText, FixedExamples)
{
    ExpectTexts({
        {0, ffFixed, 5, 5, "0.00000"},
        {37.9, ffFixed, 6, 3, "37.900"},
        {16, ffFixed, 6, 0, "16"},
        {0.125, ffFixed, 11, 2, "0.13"},
        {2.5, ffFixed, 11, 0, "3"},
        {-2.5, ffFixed, 11, 0, "-3"},
        {-0.0004, ffFixed, 11, 3, "0.000"},
        {-0.0006, ffFixed, 11, 3, "-0.001"},
        {0.000123, ffFixed, 11, 6, "0.000123"},
        {12.3456, ffFixed, 9, 3, "12.346"},
        {123.456, ffFixed, 5, 3, "123.460"},
        {-2147483648.0, ffFixed, 11, 0, "-2147483648"},
        {123.4, ffFixed, 2, 1, "1.2E2"},
        {999.7, ffFixed, 3, 0, "1E3"},
    });
}

TEST(NumberToText, FixedAsTheWindowShowsIt)
{
    ExpectTexts({
        {2743.199999, ffFixed, 11, 6, "2743.199999"},  // metrage in metres
        {-2743.200528, ffFixed, 11, 6, "-2743.200528"},
        {1.234567, ffFixed, 11, 6, "1.234567"},
        {14399.9, ffFixed, 9, 3, "14399.900"},  // raw time in seconds
        {100, ffFixed, 9, 3, "100.000"},
        {-1000000, ffFixed, 9, 3, "-1000000.000"},
        {65535, ffFixed, 6, 0, "65535"},  // step
        {65535, ffFixed, 6, 3, "65535.000"},  // diameter
        {0.001, ffFixed, 6, 3, "0.001"},
        {2147483647, ffFixed, 11, 0, "2147483647"},  // events
        {100000, ffFixed, 11, 6, "100000.000000"},
    });
}

TEST(NumberToText, RoundingAndCarries)
{
    ExpectTexts({
        {9.9996, ffFixed, 5, 3, "10.000"},   // carry into a new integer digit
        {0.5, ffFixed, 11, 0, "1"},          // rounding up from no kept digit
        {0.4999, ffFixed, 11, 0, "0"},
        {-0.5, ffFixed, 11, 0, "-1"},
        {99999.5, ffFixed, 5, 0, "1E5"},     // the carry makes E exceed P
        // Rounded twice: 0.01949999999999999914... is 0.0195000000000000000 at
        // 18 digits, which then rounds up.
        {0.0195, ffFixed, 11, 3, "0.020"},
        {0.1245, ffFixed, 11, 3, "0.125"},
        {1.005, ffFixed, 11, 2, "1.00"},     // 1.00499999999999989 at 18 digits
        // The 18-digit decimal rounds ties to the even digit: this value is
        // exactly 1125899906842623.125.
        {1125899906842623.125, ffFixed, 18, 3, "1125899906842623.120"},
        {1125899906842623.875, ffFixed, 18, 3, "1125899906842623.880"},
    });
}

TEST(NumberToText, SignsOfZero)
{
    ExpectTexts({
        {-0.0, ffFixed, 5, 2, "0.00"},
        {-0.0, ffFixed, 5, 0, "0"},
        {-1e-300, ffFixed, 18, 18, "0.000000000000000000"},
        {-0.0, ffGeneral, 5, 0, "0"},
    });
}

TEST(NumberToText, PrecisionAndDigitsAtTheirEnds)
{
    ExpectTexts({
        {123.456, ffFixed, 0, 3, "1.2E2"},  // precision 0 and 1 count as 2
        {123.456, ffFixed, 1, 3, "1.2E2"},
        {123.456, ffFixed, 255, 3, "123.456"},
        {0.5, ffFixed, 18, 255, "0.500000000000000000"},  // at most 18 decimals
        {1e-5, ffFixed, 18, 30, "0.000010000000000000"},
        {DBL_MAX, ffFixed, 18, 0, "1.79769313486231571E308"},
        {1e300, ffFixed, 11, 0, "1E300"},
        {4.9406564584124654e-324, ffFixed, 18, 18, "0.000000000000000000"},
        {4.9406564584124654e-324, ffGeneral, 18, 0, "4.94065645841246544E-324"},
        {1e17, ffFixed, 18, 2, "100000000000000000.00"},
        {1e18, ffFixed, 18, 2, "1E18"},
    });
}

// A field's number is mostly written from the whole number of units of its
// last decimal: the same text as the general way, at the ends of where that
// is done (below 2^40 units, away from a tie, no more significant digits
// than the precision keeps) and just beyond them.
TEST(NumberToText, FixedFromWholeUnitsAtTheEndsOfWhereItHolds)
{
    ExpectTexts({
        {2743.194575, ffFixed, 11, 6, "2743.194575"},
        {-2743.200528, ffFixed, 11, 6, "-2743.200528"},
        {0.000001, ffFixed, 11, 6, "0.000001"},
        {-0.000001, ffFixed, 11, 6, "-0.000001"},
        {0.1, ffFixed, 18, 3, "0.100"},
        {1099511.627775, ffFixed, 18, 6, "1099511.627775"},        // 2^40 - 1 units
        {1099511.627777, ffFixed, 18, 6, "1099511.627777"},        // 2^40 + 1: the general way
        {14399.9716535433, ffFixed, 9, 3, "14399.972"},            // a raw time
        {0.0005, ffFixed, 11, 3, "0.001"},                         // a tie: the general way
        {0.00049999999, ffFixed, 11, 3, "0.000"},                  // next to a tie
        {-0.00050000001, ffFixed, 11, 3, "-0.001"},
        {123456.789, ffFixed, 9, 3, "123456.789"},                 // nine digits, precision 9
        {123456.789, ffFixed, 8, 3, "123456.790"},                 // one more than it keeps
        {2147483647, ffFixed, 11, 0, "2147483647"},
        {-2147483648, ffFixed, 11, 0, "-2147483648"},
        {0.123456789, ffFixed, 18, 9, "0.123456789"},
        {0.1234567891, ffFixed, 18, 10, "0.1234567891"},           // ten decimals: the general way
        {1e-7, ffFixed, 18, 6, "0.000000"},
        {-1e-7, ffFixed, 18, 6, "0.000000"},
    });
    ExpectTexts({{2743.194575, ffFixed, 11, 6, "2743,194575"}, {-0.5, ffFixed, 11, 1, "-0,5"}}, ',');
}

TEST(NumberToText, NotANumberAndInfinity)
{
    for (const TFloatFormat format : {ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency}) {
        EXPECT_EQ(NumberToText(std::nan(""), format, 11, 6), "NAN");
        EXPECT_EQ(NumberToText(-std::nan(""), format, 11, 6), "NAN");
        EXPECT_EQ(NumberToText(INFINITY, format, 11, 6), "INF");
        EXPECT_EQ(NumberToText(-INFINITY, format, 11, 6), "-INF");
    }
}

TEST(NumberToText, LocaleDecimalSeparator)
{
    ExpectTexts({{37.9, ffFixed, 6, 3, "37,900"}, {0, ffFixed, 5, 5, "0,00000"}, {123.4, ffFixed, 2, 1, "1,2E2"},
                 {1234567.891, ffNumber, 11, 2, "1.234.567,89"}},
                ',');
}

TEST(NumberToText, OtherFormats)
{
    ExpectTexts({
        {0.00001, ffGeneral, 15, 0, "1E-5"},
        {0.0001, ffGeneral, 15, 0, "0.0001"},
        {123.456, ffGeneral, 5, 0, "123.46"},
        {1234567, ffGeneral, 5, 0, "1.2346E6"},
        {-1.5, ffGeneral, 15, 0, "-1.5"},
        {100, ffGeneral, 15, 0, "100"},
        {0, ffGeneral, 15, 0, "0"},
        {1234.5, ffExponent, 4, 2, "1.235E+03"},
        {-0.00012, ffExponent, 3, 2, "-1.20E-04"},
        {0, ffExponent, 3, 1, "0.00E+0"},
        {1e300, ffExponent, 2, 0, "1.0E+300"},
        {1234567.891, ffNumber, 11, 2, "1,234,567.89"},
        {-1234, ffNumber, 11, 0, "-1,234"},
        {123, ffNumber, 11, 1, "123.0"},
        {1234.5, ffCurrency, 11, 2, "$1,234.50"},
        {-2, ffCurrency, 11, 2, "-$2.00"},
        {-0.001, ffCurrency, 11, 2, "$0.00"},
    });
}

}  // namespace
}  // namespace reelwise

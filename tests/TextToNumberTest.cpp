/*
 * Pins down which texts TextToNumber accepts, the exact double each one gives, and which exception
 * a refused text raises: EConvertError for what does not count as a number, EOverflow for a number
 * too large for a double. Tables of texts drive the broad checks, and the last test sends values
 * through NumberToText and back.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "controls/NumberText.h"

namespace reelwise {
namespace {

std::string NotANumberMessage(const std::string& text)
{
    return "'" + text + "' is not a valid floating point value";
}

TEST(TextToNumber, AcceptedTexts)
{
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"12.5", 12.5},
        {" 12.5 ", 12.5},
        {"   -12.75e1  ", -127.5},
        {"+3", 3},
        {"1e3", 1000},
        {"1E+2", 100},
        {"1e-2", 0.01},
        {"1e", 1},
        {"1e+", 1},
        {"1e0000000003", 1000},  // leading zeros keep the exponent below 500
        {".", 0},
        {"5.", 5},
        {".5", 0.5},
        {"-.25", -0.25},
        {"0037.900", 37.9},
        {"2147483647", 2147483647.0},
        {"-2147483648", -2147483648.0},
        {"0.002877", 0.002877},
        {"1.7976931348623157e308", DBL_MAX},
        {"4.9406564584124654e-324", 4.9406564584124654e-324},  // subnormal
        {"1e-400", 0},                                         // below the smallest double
        {"0e4999", 0},
    };
    for (const Case& c : cases) {
        // Compared exactly, with no tolerance: a result one bit off fails.
        EXPECT_EQ(TextToNumber(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(TextToNumber, SignOfZeroFollowsTheText)
{
    // -0.0 == 0.0 holds, so EXPECT_EQ cannot see the sign. -1e-400 is too small for a double and
    // must still end as minus zero.
    EXPECT_TRUE(std::signbit(TextToNumber("-0")));
    EXPECT_TRUE(std::signbit(TextToNumber("-.")));
    EXPECT_TRUE(std::signbit(TextToNumber("-1e-400")));
    EXPECT_FALSE(std::signbit(TextToNumber("0")));
}

TEST(TextToNumber, RejectedTextsNameThemselves)
{
    // Near misses of accepted texts: spaces around a number pass but a tab does not, and 1e+
    // passes but 1e5+ does not.
    const char* const texts[] = {
        "", " ", "+", "-", "+ 1", "e5", "E", "-e1", "1,5", "12 345", "1.2.3", "--1", "0x10", "\t1", "1\t",
        "1e5+", "1e+-2", "1 e5", "1e5000", "1e4999", "abc", "12a", "NAN", "INF", "1_000", "\xB5\x31",
    };
    for (const char* text : texts) {
        try {
            TextToNumber(text);
            ADD_FAILURE() << '"' << text << "\" was accepted";
        } catch (const EConvertError& error) {
            // The message quotes the text as given, with its blanks untrimmed.
            EXPECT_EQ(error.Message(), NotANumberMessage(text));
        }
    }
}

TEST(TextToNumber, OverflowBeyondTheLargestDouble)
{
    // 1e4931 still counts as a number and overflows, while 1e4999 is refused above as not a
    // number: the change from one error to the other lies between them.
    for (const char* text : {"1e400", "-1e400", "1.8e308", "1e500", "1e4931"}) {
        try {
            TextToNumber(text);
            ADD_FAILURE() << text << " was accepted";
        } catch (const EOverflow& error) {
            EXPECT_EQ(error.Message(), "Floating point overflow") << text;
        }
    }
}

TEST(TextToNumber, LongTexts)
{
    // 10^-400 written out, times 10^400.
    EXPECT_EQ(TextToNumber("0." + std::string(399, '0') + "1e400"), 1);
    EXPECT_EQ(TextToNumber(std::string(200, ' ') + "7" + std::string(200, ' ')), 7);
    EXPECT_THROW(TextToNumber("1" + std::string(400, '0')), EOverflow);
    // 400 zeros overflow, but 5000 zeros lie beyond that range, as 1e4999 does.
    const std::string beyondExtended = "1" + std::string(5000, '0');
    EXPECT_THROW(TextToNumber(beyondExtended), EConvertError);
}

TEST(TextToNumber, LocaleDecimalSeparator)
{
    EXPECT_EQ(TextToNumber("1,5", ','), 1.5);
    EXPECT_EQ(TextToNumber(",", ','), 0);
    EXPECT_EQ(TextToNumber(" -2,5e1 ", ','), -25);
    // The given separator replaces the point, rather than being accepted beside it.
    EXPECT_THROW(TextToNumber("1.5", ','), EConvertError);
}

TEST(TextToNumber, ReadsBackWhatNumberToTextWrites)
{
    // A fixed text with all 18 digits names the double it came from.
    for (const double value : {37.9, 0.1, -2743.200528, 1.0 / 3.0, 65535.0, 123456.789012345678}) {
        const std::string text = NumberToText(value, ffFixed, 18, 18);
        EXPECT_EQ(TextToNumber(text), value) << text;
    }
}

}  // namespace
}  // namespace reelwise

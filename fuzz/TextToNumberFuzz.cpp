// Any bytes as a typed number, read with "." and with "," as the decimal
// separator. The reader must give the nearest double of a text of the
// accepted form or throw one of its two errors with its exact message, and
// a number that the fixed form writes with 18 significant digits must come
// back through the writer and the reader unchanged.
//
// The expected outcome comes from the form itself, checked character by
// character here, and from the C library's correctly rounded strtod and
// strtold: nothing of the reader's own code.

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "controls/NumberText.h"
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
    errno = 0;
    const long double extended = std::strtold(plain->c_str(), nullptr);
    if (std::isinf(extended))
        return {Outcome::NotANumber, 0};
    const double value = std::strtod(plain->c_str(), nullptr);
    if (std::isinf(value))
        return {Outcome::Overflow, 0};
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

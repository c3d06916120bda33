#include "counter/CounterText.h"

#include <charconv>

#include "counter/CounterConstants.h"

namespace reelwise {

namespace {

constexpr int64_t SecondsPerHour = 3600;
constexpr int64_t SecondsPerMinute = 60;
constexpr int64_t TenthsPerSecond = 10;
// The one-digit hour field still writes out 10 hours; from 11 on it is "?".
constexpr int64_t LargestShownHour = 10;

// Builds the text in place; the longest is "596523.14.07".
class TextBuilder {
public:
    void Put(char c)
    {
        if (length_ < sizeof text_) {
            text_[length_++] = c;
        }
    }
    void PutNumber(int64_t value)
    {
        const auto result = std::to_chars(text_ + length_, text_ + sizeof text_, value);
        length_ = static_cast<size_t>(result.ptr - text_);
    }
    // "0" before a value below 10, then the value: "07", "59", "100".
    void PutTwoDigits(int64_t value)
    {
        if (value < 10) {
            Put('0');
        }
        PutNumber(value);
    }
    std::string Text() const { return std::string(text_, length_); }

private:
    char text_[32] = {};
    size_t length_ = 0;
};

}  // namespace

std::string CounterText(int mode, int32_t reading)
{
    if (mode < 0 || mode >= CounterModeCount) {
        return {};
    }
    // An unsigned display cannot show a count below zero: all its digit
    // places read "?".
    if (mode == cmUnsigned6 && reading < 0) {
        return "??.??.??";
    }
    if (mode == cmUnsigned6Tenths && reading < 0) {
        return "?.??.??.?";
    }

    TextBuilder text;
    // 64 bits, so that -2147483648 has its magnitude 2147483648.
    int64_t value = reading;
    if (IsSignedMode(mode)) {
        text.Put(value < 0 ? '-' : ' ');
        if (value < 0) {
            value = -value;
        }
    }
    const bool tenths = mode == cmUnsigned6Tenths || mode == cmSigned7Tenths;
    const int64_t tenth = value % TenthsPerSecond;
    if (tenths) {
        value /= TenthsPerSecond;
    }

    const int64_t hours = value / SecondsPerHour;
    const int64_t minutes = value % SecondsPerHour / SecondsPerMinute;
    const int64_t seconds = value % SecondsPerMinute;

    if (mode == cmUnsigned6) {
        // Two hour digits that grow as needed: 100 hours give "100".
        text.PutTwoDigits(hours);
    } else if (hours > LargestShownHour) {
        text.Put('?');
    } else {
        text.PutNumber(hours);
    }
    text.Put('.');
    text.PutTwoDigits(minutes);
    text.Put('.');
    text.PutTwoDigits(seconds);
    if (tenths) {
        text.Put('.');
        text.PutNumber(tenth);
    }
    return text.Text();
}

}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "counter/CounterText.h"

#include "counter/CounterConstants.h"
#include "runtime/TextBuffer.h"

namespace reelwise {

namespace {

constexpr int64_t SecondsPerHour = 3600;
constexpr int64_t SecondsPerMinute = 60;
constexpr int64_t TenthsPerSecond = 10;
// The one-digit hour field still writes out 10 hours; from 11 on it is "?".
constexpr int64_t LargestShownHour = 10;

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

    // The longest text is "596523.14.07".
    return ShortText([mode, reading](TextWriter& text) {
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
            text.PutNumber(hours, 2);
        } else if (hours > LargestShownHour) {
            text.Put('?');
        } else {
            text.PutNumber(hours);
        }
        text.Put('.');
        text.PutNumber(minutes, 2);
        text.Put('.');
        text.PutNumber(seconds, 2);
        if (tenths) {
            text.Put('.');
            text.PutNumber(tenth);
        }
    });
}

}  // namespace reelwise

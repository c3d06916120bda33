// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include <gtest/gtest.h>

#include "counter/CounterText.h"
#include "counter/CounterConstants.h"

namespace reelwise {
namespace {

// One reading, its text in each of the four modes (seconds in the first
// two, tenths in the last two).
struct Row {
    int32_t reading;
    // Indexed by the mode's own number, so the order of the strings must follow the mode constants
    // from cmSigned6 (0) to cmSigned7Tenths (3).
    const char* texts[4];
};

const Row Rows[] = {
    {0, {" 0.00.00", "00.00.00", "0.00.00.0", " 0.00.00.0"}},
    {9, {" 0.00.09", "00.00.09", "0.00.00.9", " 0.00.00.9"}},
    {60, {" 0.01.00", "00.01.00", "0.00.06.0", " 0.00.06.0"}},
    {600, {" 0.10.00", "00.10.00", "0.01.00.0", " 0.01.00.0"}},
    {3600, {" 1.00.00", "01.00.00", "0.06.00.0", " 0.06.00.0"}},
    {28800, {" 8.00.00", "08.00.00", "0.48.00.0", " 0.48.00.0"}},
    {35999, {" 9.59.59", "09.59.59", "0.59.59.9", " 0.59.59.9"}},
    {36000, {" 10.00.00", "10.00.00", "1.00.00.0", " 1.00.00.0"}},
    {37234, {" 10.20.34", "10.20.34", "1.02.03.4", " 1.02.03.4"}},
    {39600, {" ?.00.00", "11.00.00", "1.06.00.0", " 1.06.00.0"}},
    {288000, {" ?.00.00", "80.00.00", "8.00.00.0", " 8.00.00.0"}},
    {359999, {" ?.59.59", "99.59.59", "9.59.59.9", " 9.59.59.9"}},
    {360000, {" ?.00.00", "100.00.00", "10.00.00.0", " 10.00.00.0"}},
    {396000, {" ?.00.00", "110.00.00", "?.00.00.0", " ?.00.00.0"}},
    {2147483647, {" ?.14.07", "596523.14.07", "?.19.24.7", " ?.19.24.7"}},
    {-1, {"-0.00.01", "??.??.??", "?.??.??.?", "-0.00.00.1"}},
    {-3600, {"-1.00.00", "??.??.??", "?.??.??.?", "-0.06.00.0"}},
    {-28800, {"-8.00.00", "??.??.??", "?.??.??.?", "-0.48.00.0"}},
    {-39600, {"-?.00.00", "??.??.??", "?.??.??.?", "-1.06.00.0"}},
    {-288000, {"-?.00.00", "??.??.??", "?.??.??.?", "-8.00.00.0"}},
    {-2147483647 - 1, {"-?.14.08", "??.??.??", "?.??.??.?", "-?.19.24.8"}},
};

TEST(CounterText, EveryModeAndReading)
{
    for (const Row& row : Rows) {
        for (int mode = cmSigned6; mode <= cmSigned7Tenths; ++mode) {
            EXPECT_EQ(CounterText(mode, row.reading), row.texts[mode]) << "reading " << row.reading << ", mode " << mode;
        }
    }
}

TEST(CounterText, NoModeGivesTheEmptyText)
{
    // -1 and 4 lie just outside the valid modes 0 to 3.
    for (const int mode : {-1, 4, 100, -2147483647 - 1}) {
        // -1 is here because a negative reading must give no question marks either when there is
        // no mode.
        for (const int32_t reading : {0, 1, -1, 2147483647}) {
            EXPECT_EQ(CounterText(mode, reading), "") << mode << ", " << reading;
        }
    }
}

}  // namespace
}  // namespace reelwise

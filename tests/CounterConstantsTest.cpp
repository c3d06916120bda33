// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include <gtest/gtest.h>

#include "counter/CounterConstants.h"

namespace reelwise {
namespace {

TEST(ConstantTable, PiIsTruncatedFromTheExtendedProduct)
{
    // The run-time computation, not only the compiled-in table: a product
    // rounded to double precision would give 314159.
    const ConstantTable table = ComputeConstantTable();
    EXPECT_EQ(table.PiScale, 100000);
    EXPECT_EQ(table.EventsPerTurn, 20);
    EXPECT_EQ(table.PiScaled, 314158);
    EXPECT_EQ(Constants.PiScaled, 314158);
}

TEST(ConstantTable, ModeLimits)
{
    struct Row {
        int mode;
        int64_t maxSeconds, minSeconds, maxMetrage, minMetrage;
    };
    const Row rows[] = {
        {cmSigned6, 28800, -28800, 2743200000, -2743200000},
        {cmUnsigned6, 360000, 0, 34290000000, 0},
        {cmUnsigned6Tenths, 28800, 0, 2743200000, 0},
        {cmSigned7Tenths, 28800, -28800, 2743200000, -2743200000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        const ModeLimitsRow& limits = Constants.ModeLimits[static_cast<size_t>(row.mode)];
        EXPECT_EQ(limits.MaxSeconds, row.maxSeconds);
        EXPECT_EQ(limits.MinSeconds, row.minSeconds);
        EXPECT_EQ(limits.MaxMetrage, row.maxMetrage);
        EXPECT_EQ(limits.MinMetrage, row.minMetrage);
        EXPECT_EQ(LimitsOf(row.mode), &limits);
    }
}

TEST(ConstantTable, IndicesOutsideTheModesHaveNoLimits)
{
    for (const int mode : {-1, 4, -2147483647 - 1, 2147483647}) {
        EXPECT_EQ(LimitsOf(mode), nullptr) << mode;
    }
}

}  // namespace
}  // namespace reelwise

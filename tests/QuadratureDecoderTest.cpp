// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The example firmware's counting, run on the host: what the board counts
// for a chopper disc turned forward and back, and the lines it prints.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "examples/quadrature-counter/QuadratureDecoder.h"

namespace {

// The readings of the two sensors over one slot of the disc turned forward
// (B leads): 00, 01, 11, 10, back to 00.
const std::vector<uint8_t> ForwardSlot = {1, 3, 2, 0};
const std::vector<uint8_t> BackSlot = {2, 3, 1, 0};

TEST(QuadratureDecoder, OneTurnIsTwentyEventsEitherWay)
{
    quadrature::Decoder decoder(0);
    for (int slot = 0; slot < 5; ++slot)
        for (const uint8_t reading : ForwardSlot)
            decoder.Take(reading);
    EXPECT_EQ(decoder.Count(), 20);
    // Back over two slots: the readings in the other order.
    for (int slot = 0; slot < 2; ++slot)
        for (const uint8_t reading : BackSlot)
            decoder.Take(reading);
    EXPECT_EQ(decoder.Count(), 12);
    EXPECT_EQ(decoder.Missed(), 0u);
}

TEST(QuadratureDecoder, AMissedEdgeMovesNothingAndIsCounted)
{
    quadrature::Decoder decoder(quadrature::State(false, false));
    decoder.Take(quadrature::State(true, true));  // both lines at once
    decoder.Take(quadrature::State(true, true));  // no change
    decoder.Take(quadrature::State(true, false));  // 11 -> 10: on
    EXPECT_EQ(decoder.Count(), 1);
    EXPECT_EQ(decoder.Missed(), 1u);
}

TEST(QuadratureDecoder, LinesAsTheProtocolHasThem)
{
    const struct {
        int64_t count;
        std::string line;
    } cases[] = {
        {0, "0\r\n"},
        {1234, "1234\r\n"},
        {-17, "-17\r\n"},
        {std::numeric_limits<int64_t>::max(), "9223372036854775807\r\n"},
        {std::numeric_limits<int64_t>::min(), "-9223372036854775808\r\n"},
    };
    for (const auto& c : cases) {
        char text[24];
        const uint8_t length = quadrature::FormatLine(c.count, text);
        EXPECT_EQ(std::string(text, length), c.line);
    }
    // With the edge's time: the register's whole range, the longest line.
    char text[34];
    EXPECT_EQ(std::string(text, quadrature::FormatTimedLine(12, 5000000, text)), "12,5000000\r\n");
    const uint8_t longest = quadrature::FormatTimedLine(INT64_MIN, 4294967295u, text);
    EXPECT_EQ(std::string(text, longest), "-9223372036854775808,4294967295\r\n");
    EXPECT_EQ(longest, 33);
    // With the reel's turns: the longest line of all.
    char reel[44];
    EXPECT_EQ(std::string(reel, quadrature::FormatReelLine(12, 5000000, 17, reel)), "12,5000000,17\r\n");
    const uint8_t longestReel = quadrature::FormatReelLine(INT64_MIN, 4294967295u, 4294967295u, reel);
    EXPECT_EQ(std::string(reel, longestReel), "-9223372036854775808,4294967295,4294967295\r\n");
    EXPECT_EQ(longestReel, 44);
}

}  // namespace

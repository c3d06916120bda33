// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "counter/Extended.h"

namespace reelwise {

// The counter modes, numbered like the items of the mode selector; the
// selector's index -1 (no item selected) means "no mode".
enum TCounterMode { cmSigned6, cmUnsigned6, cmUnsigned6Tenths, cmSigned7Tenths };

constexpr int CounterModeCount = 4;

// One row of limits. The metrage columns (micrometres) are what the counter
// wraps at; the seconds columns only serve to derive them.
struct ModeLimitsRow {
    int64_t MaxSeconds = 0;
    int64_t MinSeconds = 0;
    int64_t MaxMetrage = 0;
    int64_t MinMetrage = 0;
};

struct ConstantTable {
    int64_t PiScale = 0;
    int64_t EventsPerTurn = 0;
    int64_t PiScaled = 0;
    std::array<ModeLimitsRow, CounterModeCount> ModeLimits{};
};

// Pi as the counter has always used it: 100000 times the double nearest
// 3.14159, multiplied with a 64-bit significand and truncated. That product
// lies just below 314159 (314159 - 413 * 2^-45), so the counter works with
// 314158; a product rounded to double precision would give 314159 and move
// every metrage. Formed by the extended arithmetic of Extended.h, so that
// every platform computes the same table.

// Tape speeds of the speed selector's items, in 10 um/s: 9.525, 19.05 and
// 38.10 cm/s.
inline constexpr int32_t SelectorSpeeds[] = {9525, 19050, 38100};

// The seconds limits become metrage limits at 9.525 cm/s, whatever speed is
// selected later: in 10 micrometres per second.
constexpr int64_t LimitSpeed = 9525;

constexpr ConstantTable ComputeConstantTable()
{
    ConstantTable table;
    table.PiScale = 100000;
    table.EventsPerTurn = 20;
    table.PiScaled = TruncToInt64(Multiply(ExtendedOf(table.PiScale), ExtendedOf(3.14159)));

    // 8 hours in modes 0, 2 and 3; 100 hours in mode 1. Only the signed
    // modes reach below zero.
    const std::array<int64_t, CounterModeCount> maxSeconds{28800, 360000, 28800, 28800};
    const auto fill = [&](int mode, int64_t minSeconds) {
        ModeLimitsRow& row = table.ModeLimits[static_cast<std::size_t>(mode)];
        row.MaxSeconds = maxSeconds[static_cast<std::size_t>(mode)];
        row.MinSeconds = minSeconds;
        // seconds * (10 um/s) * 10 = micrometres
        row.MaxMetrage = row.MaxSeconds * LimitSpeed * 10;
        row.MinMetrage = row.MinSeconds * LimitSpeed * 10;
    };
    fill(cmSigned6, -maxSeconds[cmSigned6]);
    fill(cmUnsigned6, 0);
    fill(cmUnsigned6Tenths, 0);
    fill(cmSigned7Tenths, -maxSeconds[cmSigned7Tenths]);
    return table;
}

// Complete before any code of the program runs.
inline constexpr ConstantTable Constants = ComputeConstantTable();

// The mode that a selector index names, or nullptr for "no mode" (-1 or any
// other index outside 0..3).
constexpr const ModeLimitsRow* LimitsOf(int mode)
{
    if (mode < 0 || mode >= CounterModeCount) {
        return nullptr;
    }
    return &Constants.ModeLimits[static_cast<std::size_t>(mode)];
}

constexpr bool IsSignedMode(int mode) { return mode == cmSigned6 || mode == cmSigned7Tenths; }

}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>
#include <random>

namespace reelwise::sim {

// The simulator's randomness: the same draws from a seed on every platform
// and standard library (the engine's output is fixed by the standard, the
// library's distributions are not), so that a failing scenario replays.
class SimRandom {
public:
    explicit SimRandom(uint64_t seed) : engine_(seed) {}

    // Uniform in [0, 1).
    double Unit();
    // Uniform in [low, high).
    double Between(double low, double high) { return low + (high - low) * Unit(); }

private:
    std::mt19937_64 engine_;
};

}  // namespace reelwise::sim

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "sim/SimRandom.h"

namespace reelwise::sim {

double SimRandom::Unit()
{
    // The top 53 bits: every double in [0, 1) a multiple of 2^-53.
    constexpr double Step = 1.0 / 9007199254740992.0;  // 2^-53
    return static_cast<double>(engine_() >> 11) * Step;
}

}  // namespace reelwise::sim

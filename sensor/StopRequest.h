// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <functional>

namespace reelwise {

// Whether a long wait should give up: Ctrl+C, a window that closes.
using StopRequest = std::function<bool()>;

}  // namespace reelwise

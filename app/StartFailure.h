// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <string>

namespace reelwise {

// Tells the user why the program could not start its window: Qt's own
// reason, on standard error as "reelwise: <reason>", with a hint to the
// display where none is named (DISPLAY, WAYLAND_DISPLAY); on Windows, where
// a window program has no console, in a message box as well.
void ReportStartFailure(const std::string& reason);

}  // namespace reelwise

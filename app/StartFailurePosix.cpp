// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "app/StartFailure.h"

#include <cstdlib>
#include <iostream>

namespace reelwise {
namespace {

bool Named(const char* variable)
{
    // An empty value counts as unset, so DISPLAY="" still brings the hint.
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] != '\0';
}

}  // namespace

void ReportStartFailure(const std::string& reason)
{
    std::cerr << "reelwise: " << reason << "\n";
    // One named display is enough to leave the hint out: with only WAYLAND_DISPLAY set, the reason
    // stands alone.
    if (!Named("DISPLAY") && !Named("WAYLAND_DISPLAY"))
        std::cerr << "reelwise: cannot open the display; is DISPLAY set?\n";
    std::cerr.flush();
}

}  // namespace reelwise

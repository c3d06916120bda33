// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <string>

namespace reelwise {

// The user's own folder for programs' settings: $XDG_CONFIG_HOME, else
// ~/.config of $HOME, else of the home the system's user database names
// (Windows: %APPDATA%); empty where the system names none. As UTF-8.
//   XDG_CONFIG_HOME=/home/u/cfg          -> "/home/u/cfg"
//   XDG_CONFIG_HOME unset, HOME=/home/u  -> "/home/u/.config"
std::string UserConfigFolder();

}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The environment of Linux, macOS and the BSDs.
#include "files/Environment.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace reelwise {

std::string UserConfigFolder()
{
    // The XDG base directory rule: only an absolute path counts.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/')
        return config;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0')
        return std::string(home) + "/.config";
    // A start without HOME (a service, a cleared environment): the home that
    // the user database names.
    const passwd* user = ::getpwuid(::getuid());
    if (user == nullptr || user->pw_dir == nullptr || user->pw_dir[0] != '/')
        return {};
    return std::string(user->pw_dir) + "/.config";
}

}  // namespace reelwise

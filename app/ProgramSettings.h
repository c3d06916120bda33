// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <QString>

#include "settings/Settings.h"

namespace reelwise {

// The settings place of the program at `programPath`, as Qt names the
// running program. The path reaches the settings code as UTF-8 on every
// platform: the file layer reads it so, and the Windows ANSI code page
// cannot name a folder such as "C:\Users\Jürgen\Tools".
SettingsPlace ProgramSettingsPlace(const QString& programPath, CopyKind kind,
                                   FileSystem& files = FileSystem::Native());

}  // namespace reelwise

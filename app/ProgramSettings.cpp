// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "app/ProgramSettings.h"

#include "files/Environment.h"

namespace reelwise {

SettingsPlace ProgramSettingsPlace(const QString& programPath, CopyKind kind, FileSystem& files)
{
    return ChooseSettingsPlace(programPath.toUtf8().toStdString(), kind, UserConfigFolder(), files);
}

}  // namespace reelwise

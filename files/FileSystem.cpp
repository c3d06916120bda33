// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "files/FileSystem.h"

namespace reelwise {

// The calls themselves are the platform's: FileSystemPosix.cpp or
// FileSystemWindows.cpp, whichever the build takes.
FileSystem& FileSystem::Native()
{
    static FileSystem native;
    return native;
}

}  // namespace reelwise

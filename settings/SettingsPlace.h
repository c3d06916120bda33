// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <string>
#include <string_view>

#include "files/FileSystem.h"

namespace reelwise {

// The settings file of an executable: its path with the extension of the
// file name replaced by ".ini", or ".ini" added when the name has none.
//   "/opt/reelwise/reelwise"     -> "/opt/reelwise/reelwise.ini"
//   "/tools/tool.exe"            -> "/tools/tool.ini"
//   "/home/u/v1.2/reelwise"      -> "/home/u/v1.2/reelwise.ini"
std::string SettingsPathOf(std::string_view executablePath);

// How this copy of the program came to its folder, fixed when it is built.
// A portable copy (a build folder, a copy in a folder of the user's, the
// Windows archive) keeps its settings beside itself; an installed copy (the
// Debian package, the Windows installer) lives in a folder that belongs to
// the system and to every user, and keeps each user's settings apart.
enum class CopyKind { Portable, Installed };

// Where the settings file lives, decided once at start for the load and the
// save.
struct SettingsPlace {
    std::string path;            // the file read at start and written at close; empty: no place at all
    bool inUserConfig = false;   // its folder is made by the first save
    // A file read in place of `path` while that does not exist yet: the file
    // beside a portable copy that this user may not write, so that the
    // per-user file starts from its values.
    std::string startFrom = {};
};
inline constexpr std::string_view UserSettingsFolderName = "reelwise";
inline constexpr std::string_view UserSettingsFileName = "reelwise.ini";

// Chooses the place:
// - an installed copy: "reelwise.ini" in the folder "reelwise" of the
//   user's configuration folder, which the first save makes; for every
//   user, an administrator too;
// - a portable copy: beside the program (SettingsPathOf) when a file there
//   can be written by this user, or no file is there and the folder can
//   take one; otherwise the per-user file, which starts from the file beside
//   the program where there is one (made read-only to keep its values, or
//   another user's); that file is never written.
//   portable "/home/u/tools/reelwise" (writable)  -> "/home/u/tools/reelwise.ini"
//   portable "/usr/local/bin/reelwise" (not)      -> "$XDG_CONFIG_HOME/reelwise/reelwise.ini"
//   installed "/usr/bin/reelwise"                 -> "$XDG_CONFIG_HOME/reelwise/reelwise.ini"
// `userConfigFolder` is the user's configuration folder (UserConfigFolder()).
// Where the system names none, a portable copy stays beside itself and an
// installed one has no place (an empty path): it starts from the defaults,
// and its save reports that the file cannot be created.
SettingsPlace ChooseSettingsPlace(std::string_view executablePath, CopyKind kind, const std::string& userConfigFolder,
                                  FileSystem& files = FileSystem::Native());

}  // namespace reelwise

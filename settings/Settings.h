#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/Exception.h"
#include "files/FileSystem.h"

namespace reelwise {

struct Counter;

// The settings file: section "General" with the integer keys below. The
// counter's parameters and its count are kept in their own units (events,
// micrometres, 10 micrometres per second); the mode is the index of the
// window's mode selector, -1 when none is selected.
inline constexpr std::string_view SettingsSection = "General";
inline constexpr std::string_view EventsKey = "Events";
inline constexpr std::string_view DiameterKey = "Diameter";
inline constexpr std::string_view SpeedKey = "Speed";
inline constexpr std::string_view StepKey = "Step";
inline constexpr std::string_view ModeKey = "Mode";
inline constexpr int32_t DefaultMode = 0;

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
// save:
// - an installed copy: "reelwise.ini" in the folder "reelwise" of the
//   user's configuration folder, which the first save makes; for every
//   user, an administrator too;
// - a portable copy: beside the program (SettingsPathOf) when a file there
//   can be written by this user, or no file is there and the folder can
//   take one; otherwise the per-user file, and the file beside the program
//   is neither read nor written.
//   portable "/home/u/tools/reelwise" (writable)  -> "/home/u/tools/reelwise.ini"
//   portable "/usr/local/bin/reelwise" (not)      -> "$XDG_CONFIG_HOME/reelwise/reelwise.ini"
//   installed "/usr/bin/reelwise"                 -> "$XDG_CONFIG_HOME/reelwise/reelwise.ini"
// Where the system names no configuration folder, a portable copy stays
// beside itself and an installed one has no place (an empty path): it
// starts from the defaults, and its save reports that the file cannot be
// created.
struct SettingsPlace {
    std::string path;
    bool inUserConfig = false;  // the folder is made by the first save
};
inline constexpr std::string_view UserSettingsFolderName = "reelwise";
inline constexpr std::string_view UserSettingsFileName = "reelwise.ini";
SettingsPlace ChooseSettingsPlace(std::string_view executablePath, CopyKind kind,
                                  FileSystem& files = FileSystem::Native());

// Reads the count, diameter, speed and step into the counter, each with
// the counter's default when missing or not a 32-bit integer, and returns
// the stored mode (default 0) for the caller to select. Writes nothing.
// A file that exists but cannot be read throws (EFOpenError, EReadError),
// with the counter as far as it got: untouched.
int32_t LoadSettings(const std::string& path, Counter& counter, FileSystem& files = FileSystem::Native());

// Merges the five values into the file as it is on disk now and writes it
// back. A file that cannot be read throws to the caller. A failed write
// (EFCreateError, EWriteError) goes to reportWriteFailure instead, and the
// file on disk stays as it was.
using WriteFailureReport = std::function<void(const Exception& failure)>;
void SaveSettings(const std::string& path, const Counter& counter, int32_t mode,
                  const WriteFailureReport& reportWriteFailure, FileSystem& files = FileSystem::Native());
// The same into a place; a place in the user's configuration folder gets
// its folder made first.
void SaveSettings(const SettingsPlace& place, const Counter& counter, int32_t mode,
                  const WriteFailureReport& reportWriteFailure, FileSystem& files = FileSystem::Native());

}  // namespace reelwise

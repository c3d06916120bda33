#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/Exception.h"
#include "runtime/FileSystem.h"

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

// Where the settings file lives, decided once at start for the load and the
// save. Beside the program (SettingsPathOf) when a file is there or can be
// made there: a portable copy, a build folder, ~/.local/bin. Otherwise, as
// for a program installed into a system folder, "reelwise.ini" in the
// folder "reelwise" of the user's configuration folder, which the first
// save makes.
//   "/home/u/tools/reelwise" (writable)  -> "/home/u/tools/reelwise.ini"
//   "/usr/bin/reelwise" (not writable)   -> "$XDG_CONFIG_HOME/reelwise/reelwise.ini"
struct SettingsPlace {
    std::string path;
    bool inUserConfig = false;  // the folder is made by the first save
};
inline constexpr std::string_view UserSettingsFolderName = "reelwise";
inline constexpr std::string_view UserSettingsFileName = "reelwise.ini";
SettingsPlace ChooseSettingsPlace(std::string_view executablePath, FileSystem& files = FileSystem::Native());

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

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "settings/SettingsPlace.h"

namespace reelwise {

// Turns the program's own path into a settings path and picks which of two places holds the
// settings. SettingsPathOf gives the candidate beside the program; ChooseSettingsPlace tests
// whether it can be written and otherwise builds the per-user path. Nothing is created here: the
// result only says where to read, where to write and what to start from.
std::string SettingsPathOf(std::string_view executablePath)
{
    const size_t nameStart = FileNameStart(executablePath);
    const size_t dot = executablePath.rfind('.');
    const bool hasExtension = dot != std::string_view::npos && dot >= nameStart;
    return std::string(executablePath.substr(0, hasExtension ? dot : executablePath.size())) + ".ini";
}

SettingsPlace ChooseSettingsPlace(std::string_view executablePath, CopyKind kind, const std::string& userConfigFolder,
                                  FileSystem& files)
{
    std::string beside = SettingsPathOf(executablePath);
    FileInfo existing;
    const bool besideThere = kind == CopyKind::Portable && files.Stat(beside, existing);
    if (kind == CopyKind::Portable) {
        const size_t nameStart = FileNameStart(beside);
        // An existing file is judged by itself, so a read-only one in a writable folder still
        // sends the settings to the per-user file. A bare name such as "reelwise.ini" has no
        // folder part, so the current folder is tested.
        const bool usable = besideThere ? files.FileWritable(beside)
                                        : files.FolderWritable(nameStart == 0 ? std::string(".")
                                                                              : beside.substr(0, nameStart));
        if (usable)
            return {std::move(beside), false};
    }
    if (userConfigFolder.empty() && kind == CopyKind::Installed)
        return {"", true};  // no place: the save reports it
    if (userConfigFolder.empty())
        return {std::move(beside), false};  // nowhere else to go: the save reports the failure
    const std::string perUser =
        userConfigFolder + "/" + std::string(UserSettingsFolderName) + "/" + std::string(UserSettingsFileName);
    return {perUser, true, besideThere ? std::move(beside) : std::string()};
}

}  // namespace reelwise

#include "settings/Settings.h"

#include "counter/Counter.h"
#include "inifile/MemIniFile.h"

namespace reelwise {

std::string SettingsPathOf(std::string_view executablePath)
{
    const size_t nameStart = FileNameStart(executablePath);
    const size_t dot = executablePath.rfind('.');
    const bool hasExtension = dot != std::string_view::npos && dot >= nameStart;
    return std::string(executablePath.substr(0, hasExtension ? dot : executablePath.size())) + ".ini";
}

namespace {

// Beside the program, as long as this user can keep the file there.
bool BesideIsUsable(const std::string& beside, FileSystem& files)
{
    FileInfo existing;
    if (files.Stat(beside, existing))
        return files.FileWritable(beside);
    const size_t nameStart = FileNameStart(beside);
    return files.FolderWritable(nameStart == 0 ? std::string(".") : beside.substr(0, nameStart));
}

}  // namespace

SettingsPlace ChooseSettingsPlace(std::string_view executablePath, CopyKind kind, FileSystem& files)
{
    std::string beside = SettingsPathOf(executablePath);
    if (kind == CopyKind::Portable && BesideIsUsable(beside, files))
        return {std::move(beside), false};
    const std::string config = files.UserConfigFolder();
    if (config.empty() && kind == CopyKind::Installed)
        return {"", true};  // no place: the save reports it
    if (config.empty())
        return {std::move(beside), false};  // nowhere else to go: the save reports the failure
    return {config + "/" + std::string(UserSettingsFolderName) + "/" + std::string(UserSettingsFileName), true};
}

int32_t LoadSettings(const std::string& path, Counter& counter, FileSystem& files)
{
    const TMemIniFile ini(path, files);
    const Counter defaults;
    counter.FEvents = ini.ReadInteger(SettingsSection, EventsKey, defaults.FEvents);
    // Stored as the 32-bit pattern of the unsigned diameter.
    counter.FDiameter =
        static_cast<uint32_t>(ini.ReadInteger(SettingsSection, DiameterKey, static_cast<int32_t>(defaults.FDiameter)));
    counter.FSpeed = ini.ReadInteger(SettingsSection, SpeedKey, defaults.FSpeed);
    counter.FStep = ini.ReadInteger(SettingsSection, StepKey, defaults.FStep);
    return ini.ReadInteger(SettingsSection, ModeKey, DefaultMode);
}

void SaveSettings(const std::string& path, const Counter& counter, int32_t mode,
                  const WriteFailureReport& reportWriteFailure, FileSystem& files)
{
    TMemIniFile ini(path, files);
    ini.WriteInteger(SettingsSection, EventsKey, counter.FEvents);
    ini.WriteInteger(SettingsSection, DiameterKey, static_cast<int32_t>(counter.FDiameter));
    ini.WriteInteger(SettingsSection, SpeedKey, counter.FSpeed);
    ini.WriteInteger(SettingsSection, StepKey, counter.FStep);
    ini.WriteInteger(SettingsSection, ModeKey, mode);
    try {
        ini.UpdateFile();
    } catch (const Exception& failure) {
        reportWriteFailure(failure);
    }
}

void SaveSettings(const SettingsPlace& place, const Counter& counter, int32_t mode,
                  const WriteFailureReport& reportWriteFailure, FileSystem& files)
{
    if (place.path.empty()) {
        reportWriteFailure(EFCreateError(std::string(UserSettingsFileName)));
        return;
    }
    // Made first where missing; where it cannot be made, the write reports
    // that the file cannot be created.
    if (place.inUserConfig)
        files.MakeFolders(place.path.substr(0, FileNameStart(place.path)));
    SaveSettings(place.path, counter, mode, reportWriteFailure, files);
}

}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "settings/Settings.h"

#include <optional>

#include "counter/Counter.h"
#include "files/WholeFile.h"
#include "inifile/MemIniFile.h"

namespace reelwise {
namespace {

// The store of a place: its file as it is on disk now, or, while that is
// not there yet, the file the place starts from.
TMemIniFile OpenStore(const SettingsPlace& place, FileSystem& files)
{
    TMemIniFile ini(place.path, files);
    FileInfo info;
    if (!place.startFrom.empty() && !files.Stat(place.path, info)) {
        try {
            if (const std::optional<std::string> text = ReadWholeFile(place.startFrom, files))
                ini.SetText(*text);
        } catch (const EStreamError&) {
            // Another user's file that this one may not read: the defaults.
        }
    }
    return ini;
}

}  // namespace

int32_t LoadSettings(const SettingsPlace& place, Counter& counter, FileSystem& files,
                     std::optional<SensorChoice>* sensor)
{
    const TMemIniFile ini = OpenStore(place, files);
    if (sensor != nullptr) {
        sensor->reset();
        if (const std::optional<std::string> port = ini.ReadString(SensorSection, SensorPortKey))
            *sensor = SensorChoice{*port, ini.ReadInteger(SensorSection, SensorBaudKey, DefaultSensorBaud)};
    }
    const Counter defaults;
    counter.FEvents = ini.ReadInteger(SettingsSection, EventsKey, defaults.FEvents);
    // Stored as the 32-bit pattern of the unsigned diameter.
    counter.FDiameter =
        static_cast<uint32_t>(ini.ReadInteger(SettingsSection, DiameterKey, static_cast<int32_t>(defaults.FDiameter)));
    counter.FSpeed = ini.ReadInteger(SettingsSection, SpeedKey, defaults.FSpeed);
    counter.FStep = ini.ReadInteger(SettingsSection, StepKey, defaults.FStep);
    return ini.ReadInteger(SettingsSection, ModeKey, DefaultMode);
}

int32_t LoadSettings(const std::string& path, Counter& counter, FileSystem& files)
{
    return LoadSettings(SettingsPlace{path}, counter, files);
}

void SaveSettings(const SettingsPlace& place, const Counter& counter, int32_t mode,
                  const WriteFailureReport& reportWriteFailure, FileSystem& files, const SensorChoice* sensor)
{
    if (place.path.empty()) {
        reportWriteFailure(EFCreateError(std::string(UserSettingsFileName)));
        return;
    }
    // Made first where missing; where it cannot be made, the write reports
    // that the file cannot be created.
    if (place.inUserConfig)
        files.MakeFolders(place.path.substr(0, FileNameStart(place.path)));
    TMemIniFile ini = OpenStore(place, files);
    ini.WriteInteger(SettingsSection, EventsKey, counter.FEvents);
    ini.WriteInteger(SettingsSection, DiameterKey, static_cast<int32_t>(counter.FDiameter));
    ini.WriteInteger(SettingsSection, SpeedKey, counter.FSpeed);
    ini.WriteInteger(SettingsSection, StepKey, counter.FStep);
    ini.WriteInteger(SettingsSection, ModeKey, mode);
    if (sensor != nullptr) {
        ini.WriteString(SensorSection, SensorPortKey, sensor->port);
        ini.WriteInteger(SensorSection, SensorBaudKey, sensor->baud);
    }
    try {
        ini.UpdateFile();
    } catch (const Exception& failure) {
        reportWriteFailure(failure);
    }
}

void SaveSettings(const std::string& path, const Counter& counter, int32_t mode,
                  const WriteFailureReport& reportWriteFailure, FileSystem& files)
{
    SaveSettings(SettingsPlace{path}, counter, mode, reportWriteFailure, files);
}

}  // namespace reelwise

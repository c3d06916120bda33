// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "settings/Settings.h"

#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "counter/Counter.h"
#include "files/WholeFile.h"
#include "inifile/MemIniFile.h"
#include "tape/PlanValues.h"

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

constexpr std::string_view PositionKey = "Position";
constexpr std::string_view ZeroKey = "Zero";
constexpr std::string_view LengthKey = "Length";
constexpr std::string_view StartKey = "Start";
constexpr std::string_view RecordingKey = "Recording";
constexpr std::string_view HubKey = "Hub";
constexpr std::string_view HubTypedKey = "HubTyped";
constexpr std::string_view MarkKeyPrefix = "Mark";

std::string MarkKey(int32_t id)
{
    return std::string(MarkKeyPrefix) + std::to_string(id);
}

std::optional<int64_t> Whole64(std::string_view text)
{
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

int64_t Read64(const TMemIniFile& ini, std::string_view key)
{
    const std::optional<std::string> text = ini.ReadString(TapeSection, key);
    return text ? Whole64(*text).value_or(0) : 0;
}

std::optional<StoredTape> ReadTape(const TMemIniFile& ini)
{
    if (!ini.ReadString(TapeSection, PositionKey))
        return std::nullopt;
    StoredTape tape;
    tape.here = Read64(ini, PositionKey);
    tape.marks.push_back({TapeMarks::ZeroName, Read64(ini, ZeroKey), TapeMarks::ZeroId});
    // Every id a mark may have: a mark deleted leaves a gap, not the end.
    for (int32_t id = 1; id <= TapeMarks::MaxId; ++id) {
        const std::optional<std::string> text = ini.ReadString(TapeSection, MarkKey(id));
        if (!text)
            continue;
        const size_t comma = text->find(',');
        const std::optional<int64_t> events = Whole64(std::string_view(*text).substr(0, comma));
        if (comma == std::string::npos || !events || comma + 1 == text->size())
            continue;
        tape.marks.push_back({text->substr(comma + 1), *events, id});
    }
    if (const int64_t length = Read64(ini, LengthKey); IsTapeLength(length))
        tape.length = length;
    tape.startMark = ini.ReadInteger(TapeSection, StartKey, TapeMarks::ZeroId);
    if (const std::optional<std::string> text = ini.ReadString(TapeSection, RecordingKey)) {
        if (const std::optional<int64_t> tenths = Whole64(*text); tenths && IsRecording(*tenths))
            tape.recordingTenths = tenths;
    }
    if (const int64_t hub = Read64(ini, HubKey); IsHub(hub)) {
        tape.hubDiameter = static_cast<uint32_t>(hub);
        tape.hubTyped = Read64(ini, HubTypedKey) == 1;
    }
    return tape;
}

void WriteTape(TMemIniFile& ini, const StoredTape& tape)
{
    ini.WriteString(TapeSection, PositionKey, std::to_string(tape.here));
    ini.WriteString(TapeSection, ZeroKey, std::to_string(tape.marks.empty() ? 0 : tape.marks.front().events));
    // Each mark under its id; the key of a mark deleted since is left
    // empty, which reads as no mark.
    std::vector<bool> written(TapeMarks::MaxId + 1, false);
    for (size_t m = 1; m < tape.marks.size(); ++m) {
        const Mark& mark = tape.marks[m];
        if (mark.id < 1 || mark.id > TapeMarks::MaxId)
            continue;
        ini.WriteString(TapeSection, MarkKey(mark.id), std::to_string(mark.events) + "," + mark.name);
        written[static_cast<size_t>(mark.id)] = true;
    }
    for (int32_t id = 1; id <= TapeMarks::MaxId; ++id) {
        if (!written[static_cast<size_t>(id)] && ini.ReadString(TapeSection, MarkKey(id)).value_or("") != "")
            ini.WriteString(TapeSection, MarkKey(id), "");
    }
    ini.WriteString(TapeSection, LengthKey, std::to_string(tape.length));
    ini.WriteInteger(TapeSection, StartKey, tape.startMark);
    ini.WriteString(TapeSection, RecordingKey, tape.recordingTenths ? std::to_string(*tape.recordingTenths) : "");
    // Written once a hub was chosen; emptied when the first one is again.
    if (tape.hubDiameter > 0 || ini.ReadString(TapeSection, HubKey))
        ini.WriteString(TapeSection, HubKey, tape.hubDiameter > 0 ? std::to_string(tape.hubDiameter) : "");
    if (tape.hubTyped || ini.ReadString(TapeSection, HubTypedKey))
        ini.WriteString(TapeSection, HubTypedKey, tape.hubTyped ? "1" : "");
}

// The file of a place, changed by `change` and written whole in its place;
// a failure to write is reported, never thrown.
template <typename Change>
void Update(const SettingsPlace& place, const std::function<void(const Exception&)>& reportWriteFailure,
            FileSystem& files, const Change& change)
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
    change(ini);
    try {
        ini.UpdateFile();
    } catch (const Exception& failure) {
        reportWriteFailure(failure);
    }
}

}  // namespace

ProgramSettings ReadSettings(const SettingsPlace& place, FileSystem& files)
{
    const TMemIniFile ini = OpenStore(place, files);
    ProgramSettings settings;
    if (const std::optional<std::string> port = ini.ReadString(SensorSection, SensorPortKey))
        settings.sensor = SensorChoice{*port, ini.ReadInteger(SensorSection, SensorBaudKey, DefaultSensorBaud)};
    settings.tape = ReadTape(ini);
    Counter& counter = settings.counter;
    const Counter defaults;
    counter.FEvents = ini.ReadInteger(SettingsSection, EventsKey, defaults.FEvents);
    // Stored as the 32-bit pattern of the unsigned diameter.
    counter.FDiameter =
        static_cast<uint32_t>(ini.ReadInteger(SettingsSection, DiameterKey, static_cast<int32_t>(defaults.FDiameter)));
    counter.FSpeed = ini.ReadInteger(SettingsSection, SpeedKey, defaults.FSpeed);
    counter.FStep = ini.ReadInteger(SettingsSection, StepKey, defaults.FStep);
    settings.mode = ini.ReadInteger(SettingsSection, ModeKey, DefaultMode);
    return settings;
}

int32_t LoadSettings(const SettingsPlace& place, Counter& counter, FileSystem& files,
                     std::optional<SensorChoice>* sensor)
{
    const ProgramSettings settings = ReadSettings(place, files);
    if (sensor != nullptr)
        *sensor = settings.sensor;
    counter.FEvents = settings.counter.FEvents;
    counter.FDiameter = settings.counter.FDiameter;
    counter.FSpeed = settings.counter.FSpeed;
    counter.FStep = settings.counter.FStep;
    return settings.mode;
}

int32_t LoadSettings(const std::string& path, Counter& counter, FileSystem& files)
{
    return LoadSettings(SettingsPlace{path}, counter, files);
}

void WriteSettings(const SettingsPlace& place, const ProgramSettings& settings,
                   const std::function<void(const Exception&)>& reportWriteFailure, FileSystem& files)
{
    Update(place, reportWriteFailure, files, [&](TMemIniFile& ini) {
        const Counter& counter = settings.counter;
        ini.WriteInteger(SettingsSection, EventsKey, counter.FEvents);
        ini.WriteInteger(SettingsSection, DiameterKey, static_cast<int32_t>(counter.FDiameter));
        ini.WriteInteger(SettingsSection, SpeedKey, counter.FSpeed);
        ini.WriteInteger(SettingsSection, StepKey, counter.FStep);
        ini.WriteInteger(SettingsSection, ModeKey, settings.mode);
        if (settings.sensor) {
            ini.WriteString(SensorSection, SensorPortKey, settings.sensor->port);
            ini.WriteInteger(SensorSection, SensorBaudKey, settings.sensor->baud);
        }
        if (settings.tape)
            WriteTape(ini, *settings.tape);
    });
}

void WriteTapeSettings(const SettingsPlace& place, const StoredTape& tape,
                       const std::function<void(const Exception&)>& reportWriteFailure, FileSystem& files)
{
    Update(place, reportWriteFailure, files, [&](TMemIniFile& ini) { WriteTape(ini, tape); });
}

void SaveSettings(const SettingsPlace& place, const Counter& counter, int32_t mode,
                  const WriteFailureReport& reportWriteFailure, FileSystem& files, const SensorChoice* sensor)
{
    ProgramSettings settings;
    settings.counter = counter;
    settings.mode = mode;
    if (sensor != nullptr)
        settings.sensor = *sensor;
    WriteSettings(place, settings, reportWriteFailure, files);
}

void SaveSettings(const std::string& path, const Counter& counter, int32_t mode,
                  const WriteFailureReport& reportWriteFailure, FileSystem& files)
{
    SaveSettings(SettingsPlace{path}, counter, mode, reportWriteFailure, files);
}

}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "files/FileSystem.h"
#include "runtime/Exception.h"
#include "sensor/PortRates.h"
#include "settings/SettingsPlace.h"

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

// The roller sensor the window reads, in a section of its own, which a file
// has only once a sensor was chosen: the port ("/dev/ttyACM0", "COM3",
// empty for none) and its baud rate.
inline constexpr std::string_view SensorSection = "Sensor";
inline constexpr std::string_view SensorPortKey = "Port";
inline constexpr std::string_view SensorBaudKey = "Baud";
struct SensorChoice {
    std::string port;  // empty: none
    int32_t baud = DefaultSensorBaud;
};

// Reads the count, diameter, speed and step into the counter, each with
// the counter's default when missing or not a 32-bit integer, and returns
// the stored mode (default 0) for the caller to select. Writes nothing.
// A file that exists but cannot be read throws (EFOpenError, EReadError),
// with the counter as far as it got: untouched. The file a place starts
// from is read only while its own file is not there, and one that cannot
// be read gives the defaults.
// The sensor chosen goes to `sensor` where the file has the section.
int32_t LoadSettings(const SettingsPlace& place, Counter& counter, FileSystem& files = FileSystem::Native(),
                     std::optional<SensorChoice>* sensor = nullptr);
int32_t LoadSettings(const std::string& path, Counter& counter, FileSystem& files = FileSystem::Native());

// Merges the five values into the file as it is on disk now (or into the
// file the place starts from, while its own is not there) and writes it
// back; a place in the user's configuration folder gets its folder made
// first. A file that cannot be read throws to the caller. A failed write
// (EFCreateError, EWriteError) goes to reportWriteFailure instead, and the
// file on disk stays as it was.
using WriteFailureReport = std::function<void(const Exception& failure)>;
// The sensor's section is written where a sensor is given (its port empty
// when none is chosen).
void SaveSettings(const SettingsPlace& place, const Counter& counter, int32_t mode,
                  const WriteFailureReport& reportWriteFailure, FileSystem& files = FileSystem::Native(),
                  const SensorChoice* sensor = nullptr);
void SaveSettings(const std::string& path, const Counter& counter, int32_t mode,
                  const WriteFailureReport& reportWriteFailure, FileSystem& files = FileSystem::Native());

}  // namespace reelwise

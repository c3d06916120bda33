// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace reelwise {

// The values of a tape's plan that a user types and the settings file
// keeps, each read by one rule with one range, alike in the Tape window,
// the settings file and reelwise-cli. A text or stored number outside its
// range is refused, never taken in part or held to the range: the refusal
// says what the value must be ("'9' is no " + HubRule).

// A tape's length: more than 0 up to 100 km (no reel holds a tenth of
// it), typed in metres to the micrometre, kept in micrometres.
//   ParseTapeLength("548.64") -> 548640000     ParseTapeLength("0") -> none
inline constexpr int64_t MaxTapeLength = 100'000'000'000;  // micrometres
std::optional<int64_t> ParseTapeLength(std::string_view metres);
bool IsTapeLength(int64_t micrometres);
inline constexpr std::string_view TapeLengthRule = "length from 0.000001 to 100000 metres";

// A recording to fit on the tape: more than 0 up to 100 hours, typed in
// minutes to the tenth of a minute, kept in tenths of a second.
//   ParseRecording("45.5") -> 27300     ParseRecording("6000.1") -> none
inline constexpr int64_t MaxRecordingTenths = 100 * 3600 * 10;
std::optional<int64_t> ParseRecording(std::string_view minutes);
bool IsRecording(int64_t tenths);
inline constexpr std::string_view RecordingRule = "time from 0.1 to 6000 minutes";

// A supply reel's hub across: 10 to 300 mm (the smallest hub sold is
// 45 mm, a 10.5" NAB reel's 114.3 mm), typed in millimetres to the
// micrometre, kept in micrometres.
//   ParseHub("58.5") -> 58500     ParseHub("1000") -> none
inline constexpr uint32_t MinHubDiameter = 10000;   // micrometres
inline constexpr uint32_t MaxHubDiameter = 300000;  // micrometres
std::optional<uint32_t> ParseHub(std::string_view millimetres);
bool IsHub(int64_t micrometres);
inline constexpr std::string_view HubRule = "hub from 10 to 300 mm across";

// The same values as typed again: "548.640000" would read back, but a user
// typed "548.64": trailing zeros go, and a whole number has no point.
//   MetresText(548640000) -> "548.64"    RecordingText(27300) -> "45.5"
//   HubText(58500) -> "58.5"             HubText(60000) -> "60"
std::string MetresText(int64_t micrometres);
std::string RecordingText(int64_t tenths);
std::string HubText(uint32_t micrometres);

}  // namespace reelwise

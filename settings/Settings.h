// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/FileSystem.h"
#include "runtime/Exception.h"
#include "sensor/PortRates.h"
#include "settings/SettingsPlace.h"
#include "counter/Counter.h"
#include "deck/DeckProfiles.h"
#include "midi/TimeCode.h"
#include "tape/SupplyReel.h"
#include "tape/TapeMarks.h"

namespace reelwise {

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

    bool operator==(const SensorChoice&) const = default;
};

// The phone page (window/PageWindow), in a section of its own that a file
// has once the page's window was opened: the port it is served on (1024 to
// 65535; another reads as the default), whether it is open to the network
// and whether it is served (each 0 or 1; another reads as 0), and the
// address of this computer that the page's link and QR code give (an IPv4
// or IPv6 address as text, at most 45 characters of hex digits, dots and
// colons; empty, or another text, reads as none: the window's default).
inline constexpr std::string_view PageSection = "Page";
inline constexpr std::string_view PagePortKey = "Port";
inline constexpr std::string_view PageNetworkKey = "Network";
inline constexpr std::string_view PageServeKey = "Serve";
inline constexpr std::string_view PageAddressKey = "Address";
inline constexpr size_t LongestPageAddress = 45;  // an IPv6 address with an IPv4 tail, written out
inline constexpr int32_t DefaultPagePort = 8765;
inline constexpr int32_t FirstPagePort = 1024;  // below it needs root on most systems
inline constexpr int32_t LastPagePort = 65535;
struct PageChoice {
    int32_t port = DefaultPagePort;
    bool network = false;
    bool serve = false;
    std::string address;  // empty: none chosen

    bool operator==(const PageChoice&) const = default;
};

// The tape beside the counter, in a section of its own that a file has
// once the Tape window was used: its position and marks (events; a mark
// under its id as "events,name"; ids need not follow on), its length
// (micrometres, 0 for none), the id of the mark it starts at, and a
// recording to fit (tenths, empty for none). An empty value reads as not
// given. A position that is no 64-bit integer reads as 0, one beyond
// TapeMarks::MaxEvents as that bound; a mark that is no "events,name" is
// passed over; a length, recording or hub outside its range
// (tape/PlanValues.h) reads as not given, a start that names no mark as the
// zero mark. Each such value is refused aloud (ProgramSettings::refused)
// and stays in the file as written until the value it was read as changes.
// The supply reel's hub (micrometres across; missing or 0: a 7" plastic
// reel's) serves a board with a reel sensor; HubTyped=1 where the user
// typed it (a calliper's reading), also when a common reel's is the same.
// The speed the meter measured while the tape last played (cm/s, four
// decimals: 1 um/s) is kept with the selected speed it was measured with
// (10 um/s, as [General] Speed has it), for the command line, which has no
// meter, to time marks as the window does; both empty where none was
// measured. A speed within 6 % of no deck's speed, or one without the
// selected speed beside it, reads as not given and is refused aloud.
//   [Tape]  Position=1200  Zero=0  Mark1=800,Chorus  Mark3=950,Coda  Length=548640000  Start=3
//           Recording=  Hub=60000  HubTyped=1  MeasuredSpeed=19.0413  MeasuredFor=19050
inline constexpr std::string_view TapeSection = "Tape";
struct MeasuredPlaying {
    double micrometresPerSecond = 0;
    int32_t selectedSpeed = 0;  // 10 um/s

    bool operator==(const MeasuredPlaying&) const = default;
};
struct StoredTape {
    int64_t here = 0;
    std::vector<Mark> marks;  // the zero mark first
    int64_t length = 0;
    int32_t startMark = 0;    // a mark's id
    std::optional<int64_t> recordingTenths;
    uint32_t hubDiameter = 0;  // 0: none given
    bool hubTyped = false;
    std::optional<MeasuredPlaying> measured = std::nullopt;

    // The hub the deck takes: where none is given, the one every deck has
    // at first (DefaultHubDiameter), not typed.
    uint32_t Hub() const { return hubDiameter > 0 ? hubDiameter : DefaultHubDiameter; }
    bool HubTyped() const { return hubDiameter > 0 && hubTyped; }
    // The diameter kept for a deck's hub: 0 for the first one, not typed,
    // so that a file names a hub only once one was chosen.
    static uint32_t HubToStore(uint32_t diameter, bool typed)
    {
        return diameter == DefaultHubDiameter && !typed ? 0 : diameter;
    }

    bool operator==(const StoredTape&) const = default;
};

// The deck the program drives, in a section of its own that a file has once
// a deck was set up or the locator learned its braking: each value of
// DeckFields() under its key, its default where missing. A value that is
// no value of its kind or outside its range reads as its default, is
// refused aloud (ProgramSettings::refused) and stays in the file as written
// until the value it was read as changes, as [Tape]'s do.
//   [Deck]  PulseMs=50  ActiveLow=0  Held=0  PauseAfterStopMs=0  Approach=Play  ApproachPulseMs=80
//           BrakeLagMs=50  BrakeForward=2000  BrakeBack=2000  StopsLearned=0  Tolerance=1
inline constexpr std::string_view DeckSection = "Deck";

// MIDI for a DAW that follows the tape, in a section of its own that a file
// has once MIDI was set up: whether the ports open at start, the time
// code's rate (midi::RateName's words), the offset added to the counter's
// time so that its zero is the DAW's bar one (seconds, a decimal point,
// -86400 to 86400), the device id machine control answers to besides
// every device's (0 to 127; 127: every device's alone), and the ports to
// connect to (empty: ports of the program's own, which the DAW connects
// to). A value that is no value of its kind or outside its range reads as
// its default and is refused aloud, as [Deck]'s are.
//   [Midi]  Enabled=1  Rate=29.97 drop  OffsetSeconds=3600  DeviceId=127  OutPort=  InPort=
inline constexpr std::string_view MidiSection = "Midi";
struct MidiChoice {
    bool enabled = false;
    midi::FrameRate rate = midi::FrameRate::Fps25;
    double offsetSeconds = 0;
    int32_t deviceId = 127;
    std::string outPort;
    std::string inPort;

    static constexpr double LongestOffset = 86400;  // s: a day of time code

    bool operator==(const MidiChoice&) const = default;
};

// The whole settings file, a member per section: [General]'s counter
// parameters and count (each the counter's default where missing or no
// 32-bit integer) and mode; [Sensor] and [Tape] where the file has them.
struct ProgramSettings {
    Counter counter;
    int32_t mode = DefaultMode;
    std::optional<SensorChoice> sensor;
    std::optional<StoredTape> tape;
    std::optional<DeckSettings> deck;
    std::optional<PageChoice> page;
    std::optional<MidiChoice> midi;
    // The values of [Sensor], [Tape], [Deck], [Page] and [Midi] that the read could not take as
    // written, a line each for the user: the section, the key, the value as
    // written (cut short past 40 bytes), why, and what it was read as.
    //   "[Tape] Length=9223372036854775807: longer than 100 km; read as not given"
    // [General]'s keys fall back to their defaults without a word, as the
    // counter has always read them.
    std::vector<std::string> refused;
};

// Reads the settings of a place, as LoadSettings below describes.
ProgramSettings ReadSettings(const SettingsPlace& place, FileSystem& files = FileSystem::Native());
// Merges them into the file as SaveSettings below describes; the sensor's,
// the tape's, the deck's and MIDI's sections where they are given. A value of those that
// the file holds and a read refuses stays as written while the value given
// for it is the one it was read as: the user has not changed it.
void WriteSettings(const SettingsPlace& place, const ProgramSettings& settings,
                   const std::function<void(const Exception&)>& reportWriteFailure,
                   FileSystem& files = FileSystem::Native());
// Merges the tape's section alone into the file, as a mark or the plan
// changes: the counter's section stays as the file has it.
void WriteTapeSettings(const SettingsPlace& place, const StoredTape& tape,
                       const std::function<void(const Exception&)>& reportWriteFailure,
                       FileSystem& files = FileSystem::Native());
// Merges the MIDI section alone into the file, as the user sets it up.
void WriteMidiSettings(const SettingsPlace& place, const MidiChoice& midi,
                       const std::function<void(const Exception&)>& reportWriteFailure,
                       FileSystem& files = FileSystem::Native());
// Merges the deck's section alone into the file, as the deck is set up or
// the locator learns its braking.
void WriteDeckSettings(const SettingsPlace& place, const DeckSettings& deck,
                       const std::function<void(const Exception&)>& reportWriteFailure,
                       FileSystem& files = FileSystem::Native());

// Reads the count, diameter, speed and step into the counter, each with
// the counter's default when missing or not a 32-bit integer, and returns
// the stored mode (default 0) for the caller to select. Writes nothing.
// A file that exists but cannot be read throws (EFOpenError, EReadError),
// with the counter as far as it got: untouched. The file a place starts
// from is read only while its own file is not there, and one that cannot
// be read gives the defaults.
// The sensor chosen goes to `sensor` where the file has the section; a baud
// rate that is no 32-bit integer reads as DefaultSensorBaud.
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

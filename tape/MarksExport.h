// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tape/SpeedMeter.h"
#include "tape/TapeMarks.h"

namespace reelwise {

// A tape's marks written out for an audio editor, as the labels of the
// recording digitised from the tape: an Audacity label track or a CUE
// sheet. A mark's time is the tape between the recording's start (a mark)
// and the mark, by the counter's own metrage of the roller's events
// (MetrageOfEvents), over the speed the tape played at.

enum class MarksFormat { Labels, Cue };

// Where the speed came from, said in the CUE sheet's comment and by the
// program: typed by the user, measured by the speed meter while the tape
// played, or the counter's selected (nominal) speed.
enum class PlayedSpeedSource { Given, Measured, Nominal };
struct PlayedSpeed {
    double micrometresPerSecond = 0;
    PlayedSpeedSource source = PlayedSpeedSource::Nominal;
};

// The speed the times are taken at: the user's where given (10 um/s, the
// counter's unit), else the meter's where it measured the tape playing,
// else the counter's selected speed (10 um/s) as the Tape window's times
// take it. None where the chosen one is no speed above 0.
//   ChoosePlayedSpeed(nullopt, reading 190412.5 um/s measured playing, 19050) -> 190412.5, Measured
//   ChoosePlayedSpeed(nullopt, nullopt, 19050)                               -> 190500, Nominal
//   ChoosePlayedSpeed(9525, reading..., 19050)                               -> 95250, Given
std::optional<PlayedSpeed> ChoosePlayedSpeed(std::optional<int32_t> given, const std::optional<SpeedReading>& played,
                                             int32_t selectedSpeed);

// A speed in cm/s as the program's messages say it: four decimals (1
// um/s), the trailing zeros cut down to two, as decks write speeds.
//   190412.5 -> "19.0413"     190500 -> "19.05"     95250 -> "9.525"
std::string CentimetresText(double micrometresPerSecond);

// The speed as the CUE sheet's comment and the program's messages say it:
// cm/s with two to four decimals, and where it came from.
//   190412.5 um/s measured -> "19.0413 cm/s, measured as the tape played"
//   190500 nominal         -> "19.05 cm/s, the selected speed (none measured)"
std::string PlayedSpeedText(const PlayedSpeed& speed);

// What to write: the tape's marks (the zero mark first, as TapeMarks keeps
// them), the id of the mark the recording starts at, the roller's diameter
// (micrometres) and the speed; for a CUE sheet the audio file it describes
// (its name alone is written: the sheet lies beside it).
struct MarksExportRequest {
    MarksFormat format = MarksFormat::Labels;
    std::vector<Mark> marks;
    int32_t startMark = TapeMarks::ZeroId;
    uint32_t diameter = 0;
    PlayedSpeed speed;
    std::string audioFile = "recording.wav";
};

// The file's text, or the reason there is none (`problem`, a sentence for
// the user, the text empty then). The marks written are the user's (the
// zero mark is where the counter was reset, not a place named), in the
// order they lie on the tape; a mark before the recording's start has no
// time in it and is left out, and counted.
// A CUE sheet's TITLE holds at most MaxCueTitleBytes: a longer name is
// cut there, and the name as the label track writes it (whole) is listed
// in `cutTitles` for the program to say so.
struct MarksExportResult {
    std::string text;
    std::string problem;
    size_t written = 0;      // marks written
    size_t beforeStart = 0;  // marks left out: they lie before the start
    std::vector<std::string> cutTitles;
};
MarksExportResult ExportMarks(const MarksExportRequest& request);

// The ids of the marks named `name` exactly, for a start typed by name.
std::vector<int32_t> MarksNamed(std::span<const Mark> marks, std::string_view name);

// The largest roller a time is taken with (micrometres): the diameter
// field's 65535 mm. A settings file may hold any 32-bit pattern; with a
// larger one two marks' metrage would leave 64 bits.
inline constexpr uint32_t MaxRollerDiameter = 65535000;
// The longest time a mark may lie from the start, in seconds (about 317
// years: no tape comes near; a time beyond is a typing error in the speed
// or a corrupt position, refused rather than written).
inline constexpr double MaxMarkSeconds = 1e10;
// CUE's frames: 75 a second (the CD's sectors); a sheet holds tracks 01 to 99.
inline constexpr int64_t CueFramesPerSecond = 75;
inline constexpr size_t MaxCueTracks = 99;
// Readers of CUE sheets take at most 80 characters in a TITLE (and a
// PERFORMER). A name in UTF-8 is held to 80 bytes, which is never more
// than 80 characters however the reader counts them.
inline constexpr size_t MaxCueTitleBytes = 80;

// Seconds as an Audacity label track writes them: six decimals, '.'
// whatever the locale.
//   LabelSeconds(31.25088713910761) -> "31.250887"     LabelSeconds(0) -> "0.000000"
std::string LabelSeconds(double seconds);

// The CUE frame a time lies in: the frame that holds the mark's instant,
// floor(seconds * 75), so that a track never starts after its mark (it
// starts at most 1/75 s early). The time is given as metrage over speed
// so that a time on a frame's edge is exact (no seconds rounded first).
// A time before 0 or none (a speed of 0 or below) is frame 0; one past
// MaxMarkSeconds is held there.
//   CueFrame(10000, 750000) -> 1 (1/75 s)     CueFrame(9999, 750000) -> 0
int64_t CueFrame(int64_t metrage, double micrometresPerSecond);

// A CUE time "mm:ss:ff". Minutes past 99 are written in full ("100:00:00"):
// see MarksExport.cpp for what readers do with them.
//   CueTime(0) -> "00:00:00"    CueTime(2343) -> "00:31:18"    CueTime(450000) -> "100:00:00"
std::string CueTime(int64_t frames);

// A mark's name fit for a file: UTF-8 (a byte that is no part of a UTF-8
// character becomes U+FFFD), and no control character (a tab or a line
// end would cut a label's line: each becomes a blank).
//   SafeLabel("a\tb\nc") -> "a b c"     SafeLabel("Caf\xc3\xa9") -> "Café"    SafeLabel("\xff") -> "\uFFFD"
std::string SafeLabel(std::string_view name);

// The longest start of a UTF-8 text that takes at most `bytes`, cut only
// between two characters: a character that would cross the limit goes
// whole. A text within the limit is kept as it is.
//   Utf8Prefix("Intro", 3) -> "Int"    Utf8Prefix("Caf\xc3\xa9", 4) -> "Caf"    Utf8Prefix("Caf\xc3\xa9", 5) -> "Café"
std::string Utf8Prefix(std::string_view text, size_t bytes);

}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "tape/MarksExport.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "counter/Counter.h"

namespace reelwise {
namespace {

constexpr double CentimetresPerMicrometre = 1e-4;
constexpr int64_t SecondsPerMinute = 60;
constexpr char32_t ReplacementCharacter = 0xFFFD;

// A mark written out: its name and its tape from the start (micrometres).
struct TimedMark {
    const Mark* mark;
    int64_t metrage;
};

// A fixed-point text of `value` with `decimals`, '.' whatever the locale
// (std::to_chars reads no locale).
std::string Fixed(double value, int decimals)
{
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::fixed, decimals);
    return error == std::errc() ? std::string(buffer.data(), end) : std::string();
}

void AppendUtf8(std::string& text, char32_t code)
{
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The length of the UTF-8 character at the start of `text`, 0 where the
// bytes there are none (a stray continuation byte, an overlong form, a
// surrogate, beyond U+10FFFF, cut short).
size_t Utf8Length(std::string_view text)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1Fu, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0Fu, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07u, least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i) & 0x3Fu);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code < least || surrogate || code > 0x10FFFF ? 0 : length;
}

std::string CueText(std::string_view name)
{
    // A CUE string has no escape for its quote: a quote in a name becomes
    // an apostrophe, which reads the same to a person.
    std::string text = SafeLabel(name);
    std::replace(text.begin(), text.end(), '"', '\'');
    return text;
}

// The audio file's name without its folder: the sheet lies beside it.
std::string BaseName(std::string_view path)
{
    const size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string TwoDigits(int64_t value)
{
    return (value < 10 ? "0" : "") + std::to_string(value);
}

// A mark's name as a TITLE: cut to what readers take, the name noted
// where it was (once, for two marks of one name).
std::string CueTitle(std::string_view name, std::vector<std::string>& cutTitles)
{
    const std::string whole = CueText(name);
    std::string title = Utf8Prefix(whole, MaxCueTitleBytes);
    if (title.size() < whole.size() &&
        std::find(cutTitles.begin(), cutTitles.end(), SafeLabel(name)) == cutTitles.end())
        cutTitles.push_back(SafeLabel(name));
    return title;
}

std::string CueSheet(const MarksExportRequest& request, const Mark& start, const std::vector<TimedMark>& timed,
                     size_t beforeStart, std::vector<std::string>& cutTitles)
{
    std::string text;
    text += "REM COMMENT \"Marks of a tape from Reelwise, timed from the mark '" + CueText(start.name) + "' at " +
            PlayedSpeedText(request.speed) + "\"\n";
    if (beforeStart > 0) {
        text += "REM COMMENT \"" + std::to_string(beforeStart) +
                (beforeStart == 1 ? " mark lies before the start and is" : " marks lie before the start and are") +
                " left out\"\n";
    }
    text += "FILE \"" + CueText(BaseName(request.audioFile)) + "\" WAVE\n";
    int track = 0;
    const auto addTrack = [&](const std::string& title, int64_t frames) {
        ++track;
        text += "  TRACK " + TwoDigits(track) + " AUDIO\n";
        text += "    TITLE \"" + CueTitle(title, cutTitles) + "\"\n";
        text += "    INDEX 01 " + CueTime(frames) + "\n";
    };
    // Audio of a file before its first track's INDEX 01 is that track's
    // pregap: players that read a sheet beside a file skip it or hide it
    // (the CD's "hidden track"), and some splitters want the first index
    // at 00:00:00. So the recording's head, from the start
    // to the first mark, is a track of its own at 00:00:00, named after the
    // mark the recording starts at.
    if (timed.empty() || CueFrame(timed.front().metrage, request.speed.micrometresPerSecond) > 0)
        addTrack(start.name, 0);
    for (const TimedMark& mark : timed)
        addTrack(mark.mark->name, CueFrame(mark.metrage, request.speed.micrometresPerSecond));
    return text;
}

}  // namespace

std::optional<PlayedSpeed> ChoosePlayedSpeed(std::optional<int32_t> given, const std::optional<SpeedReading>& played,
                                             int32_t selectedSpeed)
{
    // The counter's speeds are in 10 um/s.
    constexpr double MicrometresPerUnit = 10;
    PlayedSpeed speed;
    if (given) {
        speed = {*given * MicrometresPerUnit, PlayedSpeedSource::Given};
    } else if (played && played->measured && played->motion == TapeMotion::Playing) {
        speed = {played->micrometresPerSecond, PlayedSpeedSource::Measured};
    } else {
        speed = {selectedSpeed * MicrometresPerUnit, PlayedSpeedSource::Nominal};
    }
    if (!std::isfinite(speed.micrometresPerSecond) || speed.micrometresPerSecond <= 0)
        return std::nullopt;
    return speed;
}

std::string CentimetresText(double micrometresPerSecond)
{
    // Four decimals of a cm/s (1 um/s, finer than any meter reads), the
    // trailing zeros cut down to two, as decks write speeds ("19.05").
    std::string number = Fixed(micrometresPerSecond * CentimetresPerMicrometre, 4);
    const size_t point = number.find('.');
    while (point != std::string::npos && number.size() > point + 3 && number.back() == '0')
        number.pop_back();
    return number;
}

std::string PlayedSpeedText(const PlayedSpeed& speed)
{
    const std::string number = CentimetresText(speed.micrometresPerSecond);
    const char* from = "";
    switch (speed.source) {
    case PlayedSpeedSource::Given:
        from = "as given";
        break;
    case PlayedSpeedSource::Measured:
        from = "measured as the tape played";
        break;
    case PlayedSpeedSource::Nominal:
        from = "the selected speed (none measured)";
        break;
    }
    return number + " cm/s, " + from;
}

std::string LabelSeconds(double seconds)
{
    return Fixed(seconds, 6);
}

int64_t CueFrame(int64_t metrage, double micrometresPerSecond)
{
    // The metrage times 75 is exact in a double below 2^53 um (90,000 km of
    // tape), and a double's quotient is the nearest to the true one: a time
    // on a frame's edge gives that frame exactly, not the one before. The
    // caller keeps the time within MaxMarkSeconds, far inside 64 bits of
    // frames.
    // A time that is none (no speed, before the start, NaN) is frame 0,
    // one past MaxMarkSeconds held there: no division by 0, no cast out of
    // range.
    if (!(micrometresPerSecond > 0))
        return 0;
    const double frames = std::floor(static_cast<double>(metrage) * CueFramesPerSecond / micrometresPerSecond);
    constexpr double MaxFrames = MaxMarkSeconds * CueFramesPerSecond;
    return frames > 0 ? static_cast<int64_t>(std::min(frames, MaxFrames)) : 0;
}

// Minutes past 99: a CD holds under 80 minutes, so a CD tool never meets
// them and may refuse the sheet; the programs that read a sheet beside a
// file (the use this sheet is for: a tape of four hours at 4.76 cm/s)
// read the minutes as a number of any length. Holding a time at 99:59:74
// would put every later mark in the wrong place without a word, so the
// minutes are written as they are ("100:00:00", "384:12:03").
std::string CueTime(int64_t frames)
{
    frames = std::max<int64_t>(frames, 0);  // a CUE time has no sign
    const int64_t seconds = frames / CueFramesPerSecond;
    return TwoDigits(seconds / SecondsPerMinute) + ":" + TwoDigits(seconds % SecondsPerMinute) + ":" +
           TwoDigits(frames % CueFramesPerSecond);
}

std::string SafeLabel(std::string_view name)
{
    std::string text;
    text.reserve(name.size());
    while (!name.empty()) {
        const size_t length = Utf8Length(name);
        if (length == 0) {
            AppendUtf8(text, ReplacementCharacter);
            name.remove_prefix(1);
            continue;
        }
        const unsigned char first = static_cast<unsigned char>(name.front());
        if (length == 1 && (first < 0x20 || first == 0x7f))
            text += ' ';
        else
            text += name.substr(0, length);
        name.remove_prefix(length);
    }
    return text;
}

std::string Utf8Prefix(std::string_view text, size_t bytes)
{
    if (text.size() <= bytes)
        return std::string(text);
    // Back from the limit to the first byte of a character: a byte
    // 10xxxxxx continues the one before it.
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return std::string(text.substr(0, end));
}

std::vector<int32_t> MarksNamed(std::span<const Mark> marks, std::string_view name)
{
    std::vector<int32_t> ids;
    for (const Mark& mark : marks) {
        if (mark.name == name)
            ids.push_back(mark.id);
    }
    return ids;
}

MarksExportResult ExportMarks(const MarksExportRequest& request)
{
    MarksExportResult result;
    const auto refuse = [&](std::string problem) {
        result.problem = std::move(problem);
        return result;
    };
    const auto start = std::find_if(request.marks.begin(), request.marks.end(),
                                    [&](const Mark& mark) { return mark.id == request.startMark; });
    if (start == request.marks.end())
        return refuse("no mark has the id " + std::to_string(request.startMark) + " to start from");
    const double speed = request.speed.micrometresPerSecond;
    if (!std::isfinite(speed) || speed <= 0)
        return refuse("the speed is no speed above 0");
    if (request.diameter == 0)
        return refuse("the roller's diameter is 0: no mark has a length from the start");
    if (request.diameter > MaxRollerDiameter)
        return refuse("the roller's diameter is beyond 65535 mm");
    if (std::none_of(request.marks.begin(), request.marks.end(),
                     [](const Mark& mark) { return mark.id != TapeMarks::ZeroId; }))
        return refuse("the tape has no marks but its zero");

    std::vector<TimedMark> timed;
    for (const Mark& mark : request.marks) {
        if (mark.id == TapeMarks::ZeroId)
            continue;
        // Positions within 2^36 events (TapeMarks) and a roller below 2^26
        // um: the difference and its metrage stay within 64 bits.
        const int64_t held = std::clamp(mark.events, -TapeMarks::MaxEvents, TapeMarks::MaxEvents);
        const int64_t from = std::clamp(start->events, -TapeMarks::MaxEvents, TapeMarks::MaxEvents);
        const int64_t metrage = MetrageOfEvents(held - from, request.diameter);
        if (metrage < 0) {
            ++result.beforeStart;
            continue;
        }
        if (static_cast<double>(metrage) / speed > MaxMarkSeconds)
            return refuse("the mark '" + SafeLabel(mark.name) + "' lies further from the start than " +
                          Fixed(MaxMarkSeconds, 0) + " seconds at this speed");
        timed.push_back({&mark, metrage});
    }
    if (timed.empty())
        return refuse("every mark lies before the start");
    // Along the tape; marks at one place keep the order they were set in.
    std::stable_sort(timed.begin(), timed.end(),
                     [](const TimedMark& a, const TimedMark& b) { return a.metrage < b.metrage; });
    result.written = timed.size();

    if (request.format == MarksFormat::Labels) {
        // One point label a mark: its start and end alike.
        for (const TimedMark& mark : timed) {
            const std::string seconds = LabelSeconds(static_cast<double>(mark.metrage) / speed);
            result.text += seconds + "\t" + seconds + "\t" + SafeLabel(mark.mark->name) + "\n";
        }
        return result;
    }
    const bool head = CueFrame(timed.front().metrage, speed) > 0;
    const size_t tracks = timed.size() + (head ? 1 : 0);
    if (tracks > MaxCueTracks)
        return refuse("a CUE sheet holds at most " + std::to_string(MaxCueTracks) + " tracks and these marks make " +
                      std::to_string(tracks) + ": write a label track instead");
    result.text = CueSheet(request, *start, timed, result.beforeStart, result.cutTitles);
    return result;
}

}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "settings/Settings.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "counter/Counter.h"
#include "files/WholeFile.h"
#include "inifile/MemIniFile.h"
#include "tape/PlanValues.h"
#include "tape/SpeedMeter.h"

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
constexpr std::string_view MeasuredSpeedKey = "MeasuredSpeed";
constexpr std::string_view MeasuredForKey = "MeasuredFor";
constexpr double MicrometresPerCentimetre = 1e4;
constexpr int MeasuredSpeedDecimals = 4;  // of a cm/s: 1 um/s, finer than a meter reads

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

// A stored text as the read takes it: the value it reads as and, where that
// is not the value as written, why (ending in what it reads as instead).
// An empty text is a value not given, never refused: the program writes
// one for "none", and a user may empty a key by hand.
template <class Value>
struct Reading {
    Value value{};
    std::string refusal;  // empty: read as written
};

// A place on the tape in events, held to the deck's reach.
Reading<int64_t> EventsReading(std::string_view text)
{
    if (text.empty())
        return {};
    const std::optional<int64_t> events = Whole64(text);
    if (!events)
        return {0, "no whole number of events; read as 0"};
    const int64_t held = std::clamp(*events, -TapeMarks::MaxEvents, TapeMarks::MaxEvents);
    if (held != *events)
        return {held, "more than " + std::to_string(TapeMarks::MaxEvents) + " events from 0; held at " +
                          std::to_string(held)};
    return {held, {}};
}

// A mark's "events,name"; none for a mark deleted (an empty text) or one
// that cannot be read.
using MarkText = std::optional<std::pair<int64_t, std::string>>;
Reading<MarkText> MarkReading(std::string_view text)
{
    if (text.empty())
        return {};
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos || comma + 1 == text.size() || !Whole64(text.substr(0, comma)))
        return {std::nullopt, "no events,name; passed over"};
    const Reading<int64_t> events = EventsReading(text.substr(0, comma));
    return {std::pair(events.value, std::string(text.substr(comma + 1))), events.refusal};
}

// The texts below name the bounds of tape/PlanValues.h in the units a user
// knows them by.
static_assert(MaxTapeLength == 100'000'000'000, "100 km");
static_assert(MaxRecordingTenths == 6000 * 60 * 10, "6000 minutes");
static_assert(MinHubDiameter == 10'000 && MaxHubDiameter == 300'000, "10 to 300 mm");

// A length in micrometres; 0 is none, as the program writes it.
Reading<int64_t> LengthReading(std::string_view text)
{
    if (text.empty())
        return {};
    const std::optional<int64_t> length = Whole64(text);
    if (!length)
        return {0, "no whole number of micrometres; read as not given"};
    if (*length < 0)
        return {0, "below 0; read as not given"};
    if (*length > 0 && !IsTapeLength(*length))
        return {0, "longer than 100 km; read as not given"};
    return {*length, {}};
}

// A recording in tenths of a second.
Reading<std::optional<int64_t>> RecordingReading(std::string_view text)
{
    if (text.empty())
        return {};
    const std::optional<int64_t> tenths = Whole64(text);
    if (!tenths)
        return {std::nullopt, "no whole number of tenths of a second; read as not given"};
    if (*tenths <= 0)
        return {std::nullopt, "not above 0; read as not given"};
    if (!IsRecording(*tenths))
        return {std::nullopt, "longer than 6000 minutes; read as not given"};
    return {tenths, {}};
}

// A hub in micrometres across; 0 is none, the first hub every deck has.
Reading<uint32_t> HubReading(std::string_view text)
{
    if (text.empty())
        return {};
    const std::optional<int64_t> hub = Whole64(text);
    if (!hub)
        return {0, "no whole number of micrometres; read as not given"};
    if (*hub == 0)
        return {};
    if (*hub < MinHubDiameter)
        return {0, "narrower than 10 mm; read as not given"};
    if (!IsHub(*hub))
        return {0, "wider than 300 mm; read as not given"};
    return {static_cast<uint32_t>(*hub), {}};
}

Reading<bool> FlagReading(std::string_view text)
{
    const std::optional<int64_t> typed = text.empty() ? std::optional<int64_t>(0) : Whole64(text);
    if (typed == 0 || typed == 1)
        return {typed == 1, {}};
    return {false, "neither 0 nor 1; read as 0"};
}

// The speed measured while the tape played (micrometres a second), in
// cm/s as written; 0 where none is given. One that is near no deck's speed
// was never measured playing.
Reading<double> MeasuredSpeedReading(std::string_view text)
{
    if (text.empty())
        return {};
    double centimetres = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), centimetres);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(centimetres))
        return {0, "no speed in cm/s; read as not given"};
    const double micrometres = centimetres * MicrometresPerCentimetre;
    if (NominalSpeedOf(micrometres) == nullptr)
        return {0, "within 6 % of no deck's speed; read as not given"};
    return {micrometres, {}};
}

std::string MeasuredSpeedText(double micrometresPerSecond)
{
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                            micrometresPerSecond / MicrometresPerCentimetre,
                                            std::chars_format::fixed, MeasuredSpeedDecimals);
    return error == std::errc() ? std::string(buffer.data(), end) : std::string();
}

// The selected speed a measured one belongs to, 10 um/s as [General] Speed
// (0: none was selected, the meter measures all the same); NotGivenSpeed
// where it is not given.
constexpr int32_t NotGivenSpeed = -1;
Reading<int32_t> MeasuredForReading(std::string_view text)
{
    if (text.empty())
        return {NotGivenSpeed, {}};
    const std::optional<int32_t> speed = IniInteger(text);
    if (!speed || *speed < 0)
        return {NotGivenSpeed, "no selected speed of 0 or above; read as not given"};
    return {*speed, {}};
}

// The id of the mark the tape starts at, read as an integer key is; one
// that names no mark (hasMark(id) false) is the zero mark's.
template <class HasMark>
Reading<int32_t> StartReading(std::string_view text, const HasMark& hasMark)
{
    if (text.empty())
        return {TapeMarks::ZeroId, {}};
    const std::optional<int32_t> id = IniInteger(text);
    if (!id)
        return {TapeMarks::ZeroId, "no mark's id; read as the zero mark"};
    if (*id != TapeMarks::ZeroId && !hasMark(*id))
        return {TapeMarks::ZeroId, "no mark has this id; read as the zero mark"};
    return {*id, {}};
}

// Whether a list of marks has one of this id.
auto AmongMarks(const std::vector<Mark>& marks)
{
    return [&marks](int32_t id) {
        return std::any_of(marks.begin(), marks.end(), [id](const Mark& m) { return m.id == id; });
    };
}

// The sensor's baud rate, read as an integer key is. A rate the port
// cannot take is read as written: opening the port says why it fails.
Reading<int32_t> BaudReading(std::string_view text)
{
    if (text.empty())
        return {DefaultSensorBaud, {}};
    if (const std::optional<int32_t> baud = IniInteger(text))
        return {*baud, {}};
    return {DefaultSensorBaud, "no whole number; read as " + std::to_string(DefaultSensorBaud)};
}

// The phone page's port, read as an integer key is, held to the ports a
// user may open.
Reading<int32_t> PagePortReading(std::string_view text)
{
    if (text.empty())
        return {DefaultPagePort, {}};
    const std::optional<int32_t> port = IniInteger(text);
    if (port && *port >= FirstPagePort && *port <= LastPagePort)
        return {*port, {}};
    return {DefaultPagePort, "no port from " + std::to_string(FirstPagePort) + " to " + std::to_string(LastPagePort) +
                                 "; read as " + std::to_string(DefaultPagePort)};
}

// The page's address: what an IPv4 or IPv6 address is written with, no
// longer than the longest; whether this computer has it is the window's
// to tell, as it changes with the networks.
Reading<std::string> PageAddressReading(std::string_view text)
{
    const bool address = text.size() <= LongestPageAddress && std::all_of(text.begin(), text.end(), [](char c) {
                             return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') ||
                                    c == '.' || c == ':';
                         });
    if (address)
        return {std::string(text), {}};
    return {{}, "no IPv4 or IPv6 address; read as none"};
}

// A switch: 0 or 1, empty for 0.
Reading<bool> SwitchReading(std::string_view text)
{
    const std::optional<int64_t> on = text.empty() ? std::optional<int64_t>(0) : Whole64(text);
    if (on == 0 || on == 1)
        return {on == 1, {}};
    return {false, "neither 0 nor 1; read as 0"};
}

// A value as the file has it, for a line of text: a long one cut short (at
// a whole UTF-8 character), and control characters shown as "?".
std::string ShownValue(std::string_view text)
{
    constexpr size_t MaxShown = 40;  // bytes; a 64-bit number takes 20
    constexpr std::string_view Cut = "...";
    std::string shown(text);
    if (shown.size() > MaxShown) {
        size_t end = MaxShown - Cut.size();
        while (end > 0 && (static_cast<unsigned char>(shown[end]) & 0xC0) == 0x80)
            --end;  // not inside a character
        shown = shown.substr(0, end) + std::string(Cut);
    }
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f')
            c = '?';
    }
    return shown;
}

// Reads a key by its rule (a missing key as an empty one); a value refused
// adds its line to `refused`.
template <class Read>
auto ReadKey(const TMemIniFile& ini, std::string_view section, std::string_view key, std::vector<std::string>& refused,
             const Read& rule)
{
    const std::optional<std::string> text = ini.ReadString(section, key);
    auto reading = rule(text ? std::string_view(*text) : std::string_view());
    if (!reading.refusal.empty()) {
        refused.push_back("[" + std::string(section) + "] " + std::string(key) + "=" + ShownValue(*text) + ": " +
                          reading.refusal);
    }
    return reading;
}

// Whether a key keeps the text the file has: one the read refuses and that
// reads as the value to be written. The user has not changed what it was
// read as, and the text stays for them to see and mend.
template <class Value, class Read>
bool Kept(const TMemIniFile& ini, std::string_view section, std::string_view key, const Value& value,
          const Read& rule)
{
    const std::optional<std::string> text = ini.ReadString(section, key);
    if (!text)
        return false;
    const auto reading = rule(*text);
    return !reading.refusal.empty() && reading.value == value;
}

// The measured speed with the selected speed it belongs to: the one
// counts only with the other.
std::optional<MeasuredPlaying> ReadMeasured(const TMemIniFile& ini, std::vector<std::string>& refused)
{
    const double measured = ReadKey(ini, TapeSection, MeasuredSpeedKey, refused, MeasuredSpeedReading).value;
    if (measured <= 0)
        return std::nullopt;
    const std::optional<std::string> forText = ini.ReadString(TapeSection, MeasuredForKey);
    const int32_t selected = ReadKey(ini, TapeSection, MeasuredForKey, refused, MeasuredForReading).value;
    if (selected != NotGivenSpeed)
        return MeasuredPlaying{measured, selected};
    if (forText.value_or("").empty())
        refused.push_back("[" + std::string(TapeSection) + "] " + std::string(MeasuredSpeedKey) + "=" +
                          ShownValue(*ini.ReadString(TapeSection, MeasuredSpeedKey)) + ": no " +
                          std::string(MeasuredForKey) + " beside it; read as not given");
    return std::nullopt;
}

// Whether the file has a measured speed, or the selected speed of one,
// that the read does not take.
bool MeasuredRefused(const TMemIniFile& ini)
{
    std::vector<std::string> refused;
    const bool written = !ini.ReadString(TapeSection, MeasuredSpeedKey).value_or("").empty() ||
                         !ini.ReadString(TapeSection, MeasuredForKey).value_or("").empty();
    return written && !ReadMeasured(ini, refused);
}

std::optional<StoredTape> ReadTape(const TMemIniFile& ini, std::vector<std::string>& refused)
{
    if (!ini.ReadString(TapeSection, PositionKey))
        return std::nullopt;
    const auto readKey = [&](std::string_view key, const auto& rule) {
        return ReadKey(ini, TapeSection, key, refused, rule);
    };
    StoredTape tape;
    tape.here = readKey(PositionKey, EventsReading).value;
    tape.marks.push_back({TapeMarks::ZeroName, readKey(ZeroKey, EventsReading).value, TapeMarks::ZeroId});
    // Every id a mark may have: a mark deleted leaves a gap, not the end.
    for (int32_t id = 1; id <= TapeMarks::MaxId; ++id) {
        if (!ini.ReadString(TapeSection, MarkKey(id)))
            continue;
        if (const MarkText mark = readKey(MarkKey(id), MarkReading).value)
            tape.marks.push_back({mark->second, mark->first, id});
    }
    tape.length = readKey(LengthKey, LengthReading).value;
    const auto amongTheMarks = AmongMarks(tape.marks);
    tape.startMark = readKey(StartKey, [&](std::string_view text) { return StartReading(text, amongTheMarks); }).value;
    tape.recordingTenths = readKey(RecordingKey, RecordingReading).value;
    tape.hubDiameter = readKey(HubKey, HubReading).value;
    // Whether a hub was typed matters only where one is given.
    if (tape.hubDiameter > 0)
        tape.hubTyped = readKey(HubTypedKey, FlagReading).value;
    tape.measured = ReadMeasured(ini, refused);
    return tape;
}

void WriteTape(TMemIniFile& ini, const StoredTape& tape)
{
    const auto writeKey = [&ini](std::string_view key, const auto& value, const std::string& text, const auto& rule) {
        if (!Kept(ini, TapeSection, key, value, rule))
            ini.WriteString(TapeSection, key, text);
    };
    // A start kept as the file has it names no mark, neither in the file
    // as it is (its mark deleted now: the start is the zero mark's, written
    // anew) nor among the marks written (a mark made since would take it).
    const auto fileHasMark = [&ini](int32_t id) {
        const std::optional<std::string> text = ini.ReadString(TapeSection, MarkKey(id));
        return text && MarkReading(*text).value;
    };
    const auto startRead = [&](const auto& hasMark) {
        return [hasMark](std::string_view text) { return StartReading(text, hasMark); };
    };
    const bool startKept = Kept(ini, TapeSection, StartKey, tape.startMark, startRead(fileHasMark)) &&
                           Kept(ini, TapeSection, StartKey, tape.startMark, startRead(AmongMarks(tape.marks)));
    writeKey(PositionKey, tape.here, std::to_string(tape.here), EventsReading);
    const int64_t zero = tape.marks.empty() ? 0 : tape.marks.front().events;
    writeKey(ZeroKey, zero, std::to_string(zero), EventsReading);
    // Each mark under its id; the key of a mark deleted since is left
    // empty, which reads as no mark.
    std::vector<bool> written(TapeMarks::MaxId + 1, false);
    for (size_t m = 1; m < tape.marks.size(); ++m) {
        const Mark& mark = tape.marks[m];
        if (mark.id < 1 || mark.id > TapeMarks::MaxId)
            continue;
        writeKey(MarkKey(mark.id), MarkText(std::pair(mark.events, mark.name)),
                 std::to_string(mark.events) + "," + mark.name, MarkReading);
        written[static_cast<size_t>(mark.id)] = true;
    }
    for (int32_t id = 1; id <= TapeMarks::MaxId; ++id) {
        if (!written[static_cast<size_t>(id)] && ini.ReadString(TapeSection, MarkKey(id)).value_or("") != "")
            writeKey(MarkKey(id), MarkText(), "", MarkReading);
    }
    writeKey(LengthKey, tape.length, std::to_string(tape.length), LengthReading);
    if (!startKept)
        ini.WriteString(TapeSection, StartKey, std::to_string(tape.startMark));
    writeKey(RecordingKey, tape.recordingTenths,
             tape.recordingTenths ? std::to_string(*tape.recordingTenths) : std::string(), RecordingReading);
    // Written while the deck keeps a measured speed, emptied once it keeps
    // none (a new tape, another speed selected). The pair the read did not
    // take is the user's to mend: it stays while the deck keeps none.
    if (tape.measured) {
        ini.WriteString(TapeSection, MeasuredSpeedKey, MeasuredSpeedText(tape.measured->micrometresPerSecond));
        ini.WriteString(TapeSection, MeasuredForKey, std::to_string(tape.measured->selectedSpeed));
    } else if (!MeasuredRefused(ini)) {
        for (const std::string_view key : {MeasuredSpeedKey, MeasuredForKey}) {
            if (ini.ReadString(TapeSection, key))
                ini.WriteString(TapeSection, key, "");
        }
    }
    // Written once a hub was chosen; emptied when the first one is again. A
    // hub kept as the file has it keeps the file's HubTyped beside it.
    if (Kept(ini, TapeSection, HubKey, tape.hubDiameter, HubReading))
        return;
    if (tape.hubDiameter > 0 || ini.ReadString(TapeSection, HubKey))
        ini.WriteString(TapeSection, HubKey, tape.hubDiameter > 0 ? std::to_string(tape.hubDiameter) : "");
    if (tape.hubTyped || ini.ReadString(TapeSection, HubTypedKey))
        writeKey(HubTypedKey, tape.hubTyped, tape.hubTyped ? "1" : "", FlagReading);
}

// A value of the deck's section by its field's rule.
auto DeckRule(const DeckField& field)
{
    return [&field](std::string_view text) { return ReadDeckField(field, text); };
}

std::optional<DeckSettings> ReadDeck(const TMemIniFile& ini, std::vector<std::string>& refused)
{
    const std::span<const DeckField> fields = DeckFields();
    if (std::none_of(fields.begin(), fields.end(),
                     [&ini](const DeckField& field) { return ini.ReadString(DeckSection, field.key).has_value(); }))
        return std::nullopt;
    DeckSettings deck;
    for (const DeckField& field : fields)
        field.set(deck, ReadKey(ini, DeckSection, field.key, refused, DeckRule(field)).value);
    return deck;
}

void WriteDeck(TMemIniFile& ini, const DeckSettings& deck)
{
    for (const DeckField& field : DeckFields()) {
        const int64_t value = field.get(deck);
        if (!Kept(ini, DeckSection, field.key, value, DeckRule(field)))
            ini.WriteString(DeckSection, field.key, field.Text(value));
    }
}

std::optional<PageChoice> ReadPage(const TMemIniFile& ini, std::vector<std::string>& refused)
{
    const std::string_view keys[] = {PagePortKey, PageNetworkKey, PageServeKey, PageAddressKey};
    if (std::none_of(std::begin(keys), std::end(keys),
                     [&ini](std::string_view key) { return ini.ReadString(PageSection, key).has_value(); }))
        return std::nullopt;
    PageChoice page;
    page.port = ReadKey(ini, PageSection, PagePortKey, refused, PagePortReading).value;
    page.network = ReadKey(ini, PageSection, PageNetworkKey, refused, SwitchReading).value;
    page.serve = ReadKey(ini, PageSection, PageServeKey, refused, SwitchReading).value;
    page.address = ReadKey(ini, PageSection, PageAddressKey, refused, PageAddressReading).value;
    return page;
}

void WritePage(TMemIniFile& ini, const PageChoice& page)
{
    if (!Kept(ini, PageSection, PagePortKey, page.port, PagePortReading))
        ini.WriteInteger(PageSection, PagePortKey, page.port);
    if (!Kept(ini, PageSection, PageNetworkKey, page.network, SwitchReading))
        ini.WriteInteger(PageSection, PageNetworkKey, page.network ? 1 : 0);
    if (!Kept(ini, PageSection, PageServeKey, page.serve, SwitchReading))
        ini.WriteInteger(PageSection, PageServeKey, page.serve ? 1 : 0);
    // None chosen writes no key where the file has none.
    const bool had = ini.ReadString(PageSection, PageAddressKey).has_value();
    if ((had || !page.address.empty()) && !Kept(ini, PageSection, PageAddressKey, page.address, PageAddressReading))
        ini.WriteString(PageSection, PageAddressKey, page.address);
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

constexpr std::string_view EnabledKey = "Enabled";
constexpr std::string_view RateKey = "Rate";
constexpr std::string_view OffsetSecondsKey = "OffsetSeconds";
constexpr std::string_view DeviceIdKey = "DeviceId";
constexpr std::string_view OutPortKey = "OutPort";
constexpr std::string_view InPortKey = "InPort";
constexpr int32_t HighestDeviceId = 127;

Reading<midi::FrameRate> RateReading(std::string_view text)
{
    const MidiChoice defaults;
    if (text.empty())
        return {defaults.rate, {}};
    if (const std::optional<midi::FrameRate> rate = midi::RateNamed(std::string(text).c_str()))
        return {*rate, {}};
    return {defaults.rate, "neither 24, 25, 29.97 drop nor 30; read as 25"};
}

// Seconds with a decimal point; the text the program writes has at most
// millisecond's digits.
Reading<double> OffsetReading(std::string_view text)
{
    if (text.empty())
        return {0, {}};
    double seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(seconds))
        return {0, "no number of seconds; read as 0"};
    if (std::fabs(seconds) > MidiChoice::LongestOffset)
        return {0, "outside -86400 to 86400 s; read as 0"};
    return {seconds, {}};
}

std::string OffsetText(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    std::string written = text;
    // "3600.000" -> "3600", "2.500" -> "2.5"
    written.erase(written.find_last_not_of('0') + 1);
    if (written.back() == '.')
        written.pop_back();
    return written == "-0" ? "0" : written;
}

Reading<int32_t> DeviceIdReading(std::string_view text)
{
    const MidiChoice defaults;
    if (text.empty())
        return {defaults.deviceId, {}};
    const std::optional<int64_t> id = Whole64(text);
    if (!id || *id < 0 || *id > HighestDeviceId)
        return {defaults.deviceId, "no whole number from 0 to 127; read as 127"};
    return {static_cast<int32_t>(*id), {}};
}

Reading<std::string> PortReading(std::string_view text)
{
    return {std::string(text), {}};
}

std::optional<MidiChoice> ReadMidi(const TMemIniFile& ini, std::vector<std::string>& refused)
{
    if (!ini.ReadString(MidiSection, EnabledKey))
        return std::nullopt;
    const auto readKey = [&](std::string_view key, const auto& rule) {
        return ReadKey(ini, MidiSection, key, refused, rule);
    };
    MidiChoice midi;
    midi.enabled = readKey(EnabledKey, FlagReading).value;
    midi.rate = readKey(RateKey, RateReading).value;
    midi.offsetSeconds = readKey(OffsetSecondsKey, OffsetReading).value;
    midi.deviceId = readKey(DeviceIdKey, DeviceIdReading).value;
    midi.outPort = readKey(OutPortKey, PortReading).value;
    midi.inPort = readKey(InPortKey, PortReading).value;
    return midi;
}

void WriteMidi(TMemIniFile& ini, const MidiChoice& midi)
{
    const auto writeKey = [&ini](std::string_view key, const auto& value, const std::string& text, const auto& rule) {
        if (!Kept(ini, MidiSection, key, value, rule))
            ini.WriteString(MidiSection, key, text);
    };
    writeKey(EnabledKey, midi.enabled, midi.enabled ? "1" : "0", FlagReading);
    writeKey(RateKey, midi.rate, midi::RateName(midi.rate), RateReading);
    writeKey(OffsetSecondsKey, midi.offsetSeconds, OffsetText(midi.offsetSeconds), OffsetReading);
    writeKey(DeviceIdKey, midi.deviceId, std::to_string(midi.deviceId), DeviceIdReading);
    writeKey(OutPortKey, midi.outPort, midi.outPort, PortReading);
    writeKey(InPortKey, midi.inPort, midi.inPort, PortReading);
}

}  // namespace

ProgramSettings ReadSettings(const SettingsPlace& place, FileSystem& files)
{
    const TMemIniFile ini = OpenStore(place, files);
    ProgramSettings settings;
    if (const std::optional<std::string> port = ini.ReadString(SensorSection, SensorPortKey))
        settings.sensor =
            SensorChoice{*port, ReadKey(ini, SensorSection, SensorBaudKey, settings.refused, BaudReading).value};
    settings.tape = ReadTape(ini, settings.refused);
    settings.deck = ReadDeck(ini, settings.refused);
    settings.page = ReadPage(ini, settings.refused);
    settings.midi = ReadMidi(ini, settings.refused);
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
            if (!Kept(ini, SensorSection, SensorBaudKey, settings.sensor->baud, BaudReading))
                ini.WriteInteger(SensorSection, SensorBaudKey, settings.sensor->baud);
        }
        if (settings.tape)
            WriteTape(ini, *settings.tape);
        if (settings.deck)
            WriteDeck(ini, *settings.deck);
        if (settings.page)
            WritePage(ini, *settings.page);
        if (settings.midi)
            WriteMidi(ini, *settings.midi);
    });
}

void WriteTapeSettings(const SettingsPlace& place, const StoredTape& tape,
                       const std::function<void(const Exception&)>& reportWriteFailure, FileSystem& files)
{
    Update(place, reportWriteFailure, files, [&](TMemIniFile& ini) { WriteTape(ini, tape); });
}

void WriteMidiSettings(const SettingsPlace& place, const MidiChoice& midi,
                       const std::function<void(const Exception&)>& reportWriteFailure, FileSystem& files)
{
    Update(place, reportWriteFailure, files, [&](TMemIniFile& ini) { WriteMidi(ini, midi); });
}

void WriteDeckSettings(const SettingsPlace& place, const DeckSettings& deck,
                       const std::function<void(const Exception&)>& reportWriteFailure, FileSystem& files)
{
    Update(place, reportWriteFailure, files, [&](TMemIniFile& ini) { WriteDeck(ini, deck); });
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

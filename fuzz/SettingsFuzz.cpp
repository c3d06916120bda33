// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// Any bytes as the settings file. Loading must never fail for a readable
// file; saving five values and loading again must give those five values;
// and the saved file must hold every section and line that the reading rules
// kept, in their order, with only the five keys of "General" written: the
// first line of each key replaced in place, spelt as the program spells it,
// a missing key added at the end of the section, a missing section at the
// end of the file.
//
// The expected file is built here from the input's bytes by the reading
// rules, written out afresh: nothing of the store's own code.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>


#include "settings/Settings.h"
#include "counter/Counter.h"
#include "fuzz/FuzzCheck.h"
#include "inifile/MemIniFile.h"

namespace {

using namespace reelwise;
using reelwise::fuzz::Check;
using reelwise::fuzz::Fail;

struct Section {
    std::string name;
    std::vector<std::string> lines;
};

bool SameName(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
    });
}

// The sections of a store's text form: "[name]" lines, their lines, an empty
// line after each section.
std::vector<Section> SectionsOf(std::string_view text)
{
    std::vector<Section> sections;
    while (!text.empty()) {
        const size_t end = text.find("\r\n");
        Check(end != std::string_view::npos, "a line without CR LF in the file form");
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 2);
        if (line.empty())
            continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
            sections.push_back({std::string(line.substr(1, line.size() - 2)), {}});
        else if (!sections.empty())
            sections.back().lines.emplace_back(line);
        else
            Fail("a line above the first section in the file form");
    }
    return sections;
}

// The sections that the reading rules keep of a file's bytes: lines end at
// CR LF, LF or CR; every line loses the blanks (control characters and the
// space) around it; empty lines, lines starting with ";" and lines above the
// first "[name]" line go; the blanks around a line's first "=" go.
std::vector<Section> SectionsOfFile(std::string_view bytes)
{
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    const auto trim = [&](std::string_view text) {
        size_t first = 0, last = text.size();
        while (first < last && blank(text[first]))
            ++first;
        while (last > first && blank(text[last - 1]))
            --last;
        return text.substr(first, last - first);
    };
    std::vector<Section> sections;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = at;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        const std::string_view line = trim(bytes.substr(at, end - at));
        at = end + (bytes.substr(end, 2) == "\r\n" ? 2 : 1);
        if (line.empty() || line[0] == ';')
            continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            sections.push_back({std::string(trim(line.substr(1, line.size() - 2))), {}});
        } else if (!sections.empty()) {
            const size_t equals = line.find('=');
            sections.back().lines.push_back(
                equals == std::string_view::npos
                    ? std::string(line)
                    : std::string(trim(line.substr(0, equals))) + "=" + std::string(trim(line.substr(equals + 1))));
        }
    }
    return sections;
}

std::string FileFormOf(const std::vector<Section>& sections)
{
    std::string text;
    for (const Section& section : sections) {
        text += "[" + section.name + "]\r\n";
        for (const std::string& line : section.lines)
            text += line + "\r\n";
        text += "\r\n";
    }
    return text;
}

struct Values {
    int32_t events, diameter, speed, step, mode;
};

std::vector<Section> WithValues(std::vector<Section> sections, const Values& v)
{
    auto general = std::find_if(sections.begin(), sections.end(),
                                [](const Section& s) { return SameName(s.name, SettingsSection); });
    if (general == sections.end())
        general = sections.insert(sections.end(), Section{std::string(SettingsSection), {}});
    const std::pair<std::string_view, int32_t> writes[] = {
        {EventsKey, v.events}, {DiameterKey, v.diameter}, {SpeedKey, v.speed}, {StepKey, v.step}, {ModeKey, v.mode}};
    for (const auto& [key, value] : writes) {
        const std::string line = std::string(key) + "=" + std::to_string(value);
        auto& lines = general->lines;
        const auto found = std::find_if(lines.begin(), lines.end(), [key = key](const std::string& l) {
            const size_t equals = l.find('=');
            return equals != std::string::npos && SameName(std::string_view(l).substr(0, equals), key);
        });
        if (found == lines.end())
            lines.push_back(line);
        else
            *found = line;
    }
    return sections;
}

// One folder for the whole run, in memory where the system has one, removed
// when the run ends.
class FuzzFolder {
public:
    FuzzFolder()
    {
        std::error_code ignored;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ignored)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::random_device seed;
        std::mt19937_64 names(seed());
        for (int attempt = 0; attempt < 100 && folder_.empty(); ++attempt) {
            const auto candidate = base / ("reelwise-fuzz-" + std::to_string(names() % 1'000'000'000));
            if (std::filesystem::create_directory(candidate, ignored))
                folder_ = candidate;
        }
        if (folder_.empty())
            Fail("cannot make a folder for the settings file");
    }
    FuzzFolder(const FuzzFolder&) = delete;
    FuzzFolder& operator=(const FuzzFolder&) = delete;
    ~FuzzFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::string SettingsPath() const { return (folder_ / "reelwise.ini").string(); }

private:
    std::filesystem::path folder_;
};

const std::string& SettingsPath()
{
    static const FuzzFolder folder;
    static const std::string path = folder.SettingsPath();
    return path;
}

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = SettingsPath();
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
    Counter counter;
    Values values{};
    try {
        values.mode = LoadSettings(path, counter);
    } catch (...) {
        Fail("a readable settings file failed to load");
    }
    TMemIniFile store(path);
    const std::string storeText = store.Text();
    store.SetText(storeText);
    Check(store.Text() == storeText, "the file form does not read back as the same store");

    // Values to save: the loaded ones, or the input's first 20 bytes.
    values.events = counter.FEvents;
    values.diameter = static_cast<int32_t>(counter.FDiameter);
    values.speed = counter.FSpeed;
    values.step = counter.FStep;
    if (size >= sizeof values)
        std::memcpy(&values, data, sizeof values);
    counter.FEvents = values.events;
    counter.FDiameter = static_cast<uint32_t>(values.diameter);
    counter.FSpeed = values.speed;
    counter.FStep = values.step;
    SaveSettings(path, counter, values.mode, [](const Exception& e) { Fail("save failed: " + e.Message()); });

    Counter reloaded;
    const int32_t mode = LoadSettings(path, reloaded);
    Check(mode == values.mode && reloaded.FEvents == values.events &&
              reloaded.FDiameter == static_cast<uint32_t>(values.diameter) && reloaded.FSpeed == values.speed &&
              reloaded.FStep == values.step,
          "the saved values do not load back");
    const std::vector<Section> kept = SectionsOfFile(std::string_view(reinterpret_cast<const char*>(data), size));
    Check(FileFormOf(SectionsOf(storeText)) == FileFormOf(kept), "the store did not keep what the reading rules keep");
    Check(FileBytes(path) == FileFormOf(WithValues(kept, values)),
          "the saved file is not the loaded one with the five values written");
    return 0;
}

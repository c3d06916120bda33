// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// Cost of the settings file at start and at close: reading the store and
// its five keys, and the whole save with its flush to the disk.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "settings/Settings.h"
#include "counter/Counter.h"
#include "inifile/MemIniFile.h"

namespace {

using namespace reelwise;

// The seven lines of a first close, below a user's own section of 50 keys.
std::string TypicalFile()
{
    std::string text = "[Notes]\r\n";
    for (int i = 0; i < 50; ++i)
        text += "key" + std::to_string(i) + "=value " + std::to_string(i) + "\r\n";
    return text + "\r\n[General]\r\nEvents=0\r\nDiameter=37900\r\nSpeed=19050\r\nStep=16\r\nMode=0\r\n\r\n";
}

void ReadStoreAndFiveKeys(benchmark::State& state)
{
    const std::string text = TypicalFile();
    for (auto _ : state) {
        TMemIniFile ini("unused.ini");
        ini.SetText(text);
        int32_t sum = 0;
        for (const std::string_view key : {EventsKey, DiameterKey, SpeedKey, StepKey, ModeKey})
            sum += ini.ReadInteger(SettingsSection, key, 0);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(ReadStoreAndFiveKeys);

void SaveToDisk(benchmark::State& state)
{
    std::string folder = (std::filesystem::temp_directory_path() / "reelwise-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string path = folder + "/reelwise.ini";
    Counter counter;
    for (auto _ : state) {
        ++counter.FEvents;
        SaveSettings(path, counter, 0, [&](const Exception& e) { state.SkipWithError(e.what()); });
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(SaveToDisk)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// Start-up time and memory of the real program beside a minimal Qt program
// with the same controls and no logic, both in one Xvfb, run after run in
// turn. Start-up is the time from starting the process to the X server
// mapping its window; memory is the resident set a moment after that.
//
// Then the program alone on settings files that no user should have but
// some will: binary, 100 MB, 100000 sections, a folder, endless. There
// the time is to the first window mapped, which is the error box where the
// file cannot be read.
//
// Where REELWISE_WINDOWS_PROGRAM names the Windows build's reelwise.exe (and
// WINEPREFIX a Wine prefix), that program too, under Wine in the same Xvfb,
// for information: Wine is not Windows.
//
//   reelwise_startup_bench [runs]     (default 20 runs of each, 5 per file)

#include <X11/Xlib.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/OddSettingsFiles.h"
#include "testsupport/TempFolder.h"
#include "testsupport/XSession.h"

namespace {

using namespace reelwise::xsession;
using Clock = std::chrono::steady_clock;

struct Sample {
    double startMilliseconds = 0;
    long residentKilobytes = 0;
};

long ResidentKilobytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// A started program and its first window mapped.
struct Started {
    pid_t pid = -1;
    Window shown = 0;
};

// Starts the program, waits for its first top-level window to be mapped,
// lets it settle and reads its memory.
// A program's command: the program itself, or the Windows one under Wine.
struct Command {
    std::vector<std::string> words;
    std::vector<std::string> environment;
    // The window to wait for: the first one mapped where empty (Wine maps
    // windows of its own first).
    std::string caption;
};

Command NativeCommand(const std::string& program)
{
    return {{program}, {"QT_QPA_PLATFORM=xcb"}, {}};
}

Started StartAndMeasure(const XServer& server, ::Display* watcher, const Command& command, Sample& sample)
{
    const Clock::time_point start = Clock::now();
    Started started;
    std::vector<std::string> environment = command.environment;
    environment.push_back("DISPLAY=" + server.Display());
    started.pid = Spawn(command.words, environment);
    if (started.pid <= 0)
        return started;
    while (started.shown == 0) {
        XEvent event;
        XNextEvent(watcher, &event);
        if (event.type != MapNotify)
            continue;
        char* name = nullptr;
        const bool named = XFetchName(watcher, event.xmap.window, &name) != 0 && name != nullptr &&
                           command.caption == name;
        if (name != nullptr)
            XFree(name);
        if (command.caption.empty() || named)
            started.shown = event.xmap.window;
    }
    sample.startMilliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::this_thread::sleep_for(300ms);
    sample.residentKilobytes = ResidentKilobytes(started.pid);
    return started;
}

// One measured run that ends as a window manager would close the window.
bool Measure(const XServer& server, ::Display* watcher, const Command& command, Sample& sample)
{
    const Started started = StartAndMeasure(server, watcher, command, sample);
    if (started.pid <= 0)
        return false;
    // Again and again, as a person clicks the close button again: without a
    // window manager a request right after the mapping may be dropped.
    for (int attempt = 0; attempt < 20; ++attempt) {
        SendCloseRequest(server.Display(), started.shown);
        if (const std::optional<int> code = ExitWithin(started.pid, 500ms))
            return *code == 0;
    }
    return WaitForExit(started.pid, 0ms) == 0;
}

template <class T>
T Median(std::vector<T> values);

// One measured run that notes the first window's caption and then stops the
// program: a close would write the odd file back.
bool MeasureFirstWindow(::Display* watcher, const XServer& server, const std::string& program, Sample& sample,
                        std::string& caption)
{
    const Started started = StartAndMeasure(server, watcher, NativeCommand(program), sample);
    if (started.pid <= 0)
        return false;
    char* name = nullptr;
    caption = XFetchName(watcher, started.shown, &name) != 0 && name != nullptr ? name : "?";
    if (name != nullptr)
        XFree(name);
    kill(started.pid, SIGKILL);
    return WaitForExit(started.pid, 10000ms) == -1;
}

// The odd settings files, made beside the program.
struct OddFile {
    const char* kind;
    void (*make)(const std::string& path);
};

const OddFile OddFiles[] = {
    {"no file", [](const std::string&) {}},
    {"binary, 1 MB", reelwise::oddfiles::Binary},
    {"100 MB", reelwise::oddfiles::Huge},
    {"100000 sections", reelwise::oddfiles::ManySections},
    {"a folder", reelwise::oddfiles::Folder},
    {"link to /dev/zero", reelwise::oddfiles::Endless},
};

// Each odd file, `runs` starts of the program on it.
bool MeasureOddFiles(::Display* watcher, const XServer& server, const TempFolder& folder, int runs)
{
    std::printf("\n%-22s %10s %12s  %s\n", "settings file", "first (ms)", "memory (kB)", "first window");
    for (const OddFile& odd : OddFiles) {
        const std::string path = folder.Path("reelwise.ini");
        std::filesystem::remove_all(path);
        odd.make(path);
        std::vector<double> times;
        std::vector<long> sizes;
        std::string caption;
        for (int run = 0; run < runs; ++run) {
            Sample sample;
            if (!MeasureFirstWindow(watcher, server, folder.Path("reelwise"), sample, caption))
                return false;
            times.push_back(sample.startMilliseconds);
            sizes.push_back(sample.residentKilobytes);
        }
        std::printf("%-22s %10.1f %12ld  \"%s\"\n", odd.kind, Median(times), Median(sizes), caption.c_str());
    }
    std::filesystem::remove_all(folder.Path("reelwise.ini"));
    return true;
}

template <class T>
T Median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const XServer server;
    if (server.Display().empty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    ::Display* watcher = XOpenDisplay(server.Display().c_str());
    XSelectInput(watcher, DefaultRootWindow(watcher), SubstructureNotifyMask);
    XFlush(watcher);

    // The program runs from a folder of its own, where its settings file goes.
    const TempFolder folder;
    std::filesystem::copy_file(REELWISE_BINARY, folder.Path("reelwise"));
    std::vector<Command> commands = {NativeCommand(folder.Path("reelwise")), NativeCommand(MINIMAL_WINDOW_BINARY)};
    const char* windowsProgram = std::getenv("REELWISE_WINDOWS_PROGRAM");
    const char* winePrefix = std::getenv("WINEPREFIX");
    if (windowsProgram != nullptr && winePrefix != nullptr) {
        std::filesystem::create_directory(folder.Path("windows"));
        std::filesystem::copy_file(windowsProgram, folder.Path("windows/reelwise.exe"));
        commands.push_back({{"/usr/lib/wine/wine64", folder.Path("windows/reelwise.exe")},
                            {"WINEPREFIX=" + std::string(winePrefix), "WINEDEBUG=-all", "QT_QPA_PLATFORM=windows"},
                            "Reelwise"});
    }
    std::vector<std::vector<Sample>> samples(commands.size());
    for (int run = 0; run < runs; ++run) {
        for (size_t which = 0; which < commands.size(); ++which) {
            Sample sample;
            if (!Measure(server, watcher, commands[which], sample)) {
                std::fprintf(stderr, "%s did not run to its end\n", commands[which].words.back().c_str());
                return 1;
            }
            samples[which].push_back(sample);
        }
    }
    double start[3] = {};
    long memory[3] = {};
    for (size_t which = 0; which < commands.size(); ++which) {
        std::vector<double> times;
        std::vector<long> sizes;
        for (const Sample& sample : samples[which]) {
            times.push_back(sample.startMilliseconds);
            sizes.push_back(sample.residentKilobytes);
        }
        start[which] = Median(times);
        memory[which] = Median(sizes);
    }
    std::printf("medians of %d runs each, in turn\n", runs);
    std::printf("%-16s %10s %12s\n", "", "start (ms)", "memory (kB)");
    std::printf("%-16s %10.1f %12ld\n", "reelwise", start[0], memory[0]);
    std::printf("%-16s %10.1f %12ld\n", "minimal window", start[1], memory[1]);
    std::printf("%-16s %10.3f %12.3f\n", "ratio", start[0] / start[1],
                static_cast<double>(memory[0]) / static_cast<double>(memory[1]));
    if (commands.size() > 2)
        std::printf("%-16s %10.1f %12ld   (Wine's own process included)\n", "reelwise.exe", start[2], memory[2]);

    const bool odd = MeasureOddFiles(watcher, server, folder, std::max(1, runs / 4));
    XCloseDisplay(watcher);
    return odd ? 0 : 1;
}

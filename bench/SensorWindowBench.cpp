// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// A roller sensor at full speed, a pseudo-terminal pair standing for the
// board: the counts a second that the window applies, read from its port;
// the delay from a line written at 1,300 lines a second (a rewind) to the
// repainted window; and a day of such lines from `reelwise-cli simulate`
// through `reelwise-cli listen` as fast as they come, with listen's peak
// memory beside that of a hundredth of the day.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testsupport/PseudoTerminal.h"
#include "testsupport/TempFolder.h"
#include "window/Form1.h"

extern char** environ;

namespace {

using namespace reelwise;
using Clock = std::chrono::steady_clock;

// Turns the window's event loop until its count is `events`; false after
// a minute.
bool WaitForCount(const TForm1& form, int32_t events)
{
    const auto deadline = Clock::now() + std::chrono::minutes(1);
    while (form.CounterState().FEvents != events) {
        if (Clock::now() > deadline)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// A window counting along with a board; the first count, its reference,
// taken.
struct WindowWithBoard {
    TempFolder folder;
    PseudoTerminal board;
    TForm1 form{folder.Path("reelwise.ini")};
    int64_t count = 0;  // the board's last count

    bool Start()
    {
        form.show();
        form.UseSensor(board.Port(), 115200);
        // Lines from before the open are thrown away, and so is its first.
        const auto deadline = Clock::now() + std::chrono::minutes(1);
        while (!form.windowTitle().endsWith(QStringLiteral("(waiting for counts)")) && Clock::now() < deadline)
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        return board.Send("\r\n0\r\n1\r\n") && WaitForCount(form, 1);
    }
};

void WindowCountsAlongWithABoard(benchmark::State& state)
{
    constexpr int Lines = 100'000;
    WindowWithBoard window;
    if (!window.Start()) {
        state.SkipWithError("the window does not count along");
        return;
    }
    int direction = 1;
    for (auto _ : state) {
        // On, then back on the next round, so that the counter never wraps
        // and reaches the round's last count only at its end.
        std::string lines;
        for (int i = 0; i < Lines; ++i)
            lines += std::to_string(window.count += direction) + "\r\n";
        direction = -direction;
        // The reader takes them from the port while this thread writes them.
        std::thread writer([&] { window.board.Send(lines); });
        const bool counted = WaitForCount(window.form, static_cast<int32_t>(window.count));
        writer.join();
        if (!counted) {
            state.SkipWithError("the window lost counts");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * Lines);
}
BENCHMARK(WindowCountsAlongWithABoard)->Unit(benchmark::kMillisecond)->UseRealTime();

// A second of a rewind: a board writes a line every 1/1300 s from a thread
// of its own while the window counts along, without the Tape window (0) and
// with it open beside (1), which refreshes its speed and marks at most once
// a frame; each line's delay runs from
// its write to the end of the event loop's turn that counted it and
// repainted. The counters give the delays' mean, median, 99th percentile
// and largest, in milliseconds, and the window's batches in that second;
// the CPU time is the window's thread's.
void ALineToTheRepaintedWindowAt1300LinesASecond(benchmark::State& state)
{
    constexpr int Lines = 1300;
    WindowWithBoard window;
    if (state.range(0) != 0)
        window.form.ShowTapeWindow();
    if (!window.Start()) {
        state.SkipWithError("the window does not count along");
        return;
    }
    std::vector<double> delays;  // in ms
    int batches = 0;
    for (auto _ : state) {
        const int32_t first = static_cast<int32_t>(window.count) + 1;
        std::vector<Clock::time_point> written(Lines);
        std::atomic<int> sent{0};
        std::thread board([&] {
            const auto start = Clock::now();
            for (int i = 0; i < Lines; ++i) {
                std::this_thread::sleep_until(start + std::chrono::nanoseconds(int64_t{1'000'000'000} * i / Lines));
                written[static_cast<size_t>(i)] = Clock::now();
                sent.store(i + 1, std::memory_order_release);
                window.board.Send(std::to_string(first + i) + "\r\n");
            }
        });
        int32_t counted = first - 1;
        const auto deadline = Clock::now() + std::chrono::minutes(1);
        // The event loop sleeps until the window's next batch, as it does in
        // use, so that the CPU time is the window's own; a timer wakes it
        // should no batch come.
        QTimer wake;
        wake.start(100);
        while (counted < first + Lines - 1 && Clock::now() < deadline) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            const int32_t now = window.form.CounterState().FEvents;
            if (now == counted)
                continue;
            const auto shown = Clock::now();
            ++batches;
            const int known = sent.load(std::memory_order_acquire);
            for (int32_t count = counted + 1; count <= now && count - first < known; ++count)
                delays.push_back(std::chrono::duration<double, std::milli>(shown - written[static_cast<size_t>(count - first)]).count());
            counted = now;
        }
        board.join();
        window.count = counted;
        if (counted != first + Lines - 1) {
            state.SkipWithError("the window lost counts");
            return;
        }
    }
    std::sort(delays.begin(), delays.end());
    double sum = 0;
    for (const double delay : delays)
        sum += delay;
    state.counters["delay_mean_ms"] = delays.empty() ? 0 : sum / static_cast<double>(delays.size());
    state.counters["delay_median_ms"] = delays.empty() ? 0 : delays[delays.size() / 2];
    state.counters["delay_p99_ms"] = delays.empty() ? 0 : delays[delays.size() * 99 / 100];
    state.counters["delay_max_ms"] = delays.empty() ? 0 : delays.back();
    state.counters["batches_per_s"] = benchmark::Counter(batches, benchmark::Counter::kIsRate);
}
BENCHMARK(ALineToTheRepaintedWindowAt1300LinesASecond)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Runs `simulate ... | listen - --csv > /dev/null` to its end; listen's
// peak resident memory in KiB, and its summary line.
struct Pipeline {
    bool ok = false;
    long listenPeakKiB = 0;
    std::string summary;
};

Pipeline SimulateIntoListen(const std::string& seconds, const TempFolder& folder)
{
    Pipeline result;
    int ends[2];
    if (::pipe(ends) != 0)
        return result;
    const std::string summary = folder.Path("summary.txt");
    const char* simulate[] = {REELWISE_CLI, "simulate", "--speed", "800", "--seconds", seconds.c_str(), "--fast",
                              nullptr};
    const char* listen[] = {REELWISE_CLI, "--csv", "listen", "-", nullptr};
    posix_spawn_file_actions_t writer, reader;
    posix_spawn_file_actions_init(&writer);
    posix_spawn_file_actions_adddup2(&writer, ends[1], 1);
    posix_spawn_file_actions_addclose(&writer, ends[0]);
    posix_spawn_file_actions_addclose(&writer, ends[1]);
    posix_spawn_file_actions_init(&reader);
    posix_spawn_file_actions_adddup2(&reader, ends[0], 0);
    posix_spawn_file_actions_addclose(&reader, ends[0]);
    posix_spawn_file_actions_addclose(&reader, ends[1]);
    posix_spawn_file_actions_addopen(&reader, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&reader, 2, summary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t simulator = -1, listener = -1;
    const bool started =
        posix_spawn(&simulator, REELWISE_CLI, &writer, nullptr, const_cast<char**>(simulate), environ) == 0 &&
        posix_spawn(&listener, REELWISE_CLI, &reader, nullptr, const_cast<char**>(listen), environ) == 0;
    posix_spawn_file_actions_destroy(&writer);
    posix_spawn_file_actions_destroy(&reader);
    ::close(ends[0]);
    ::close(ends[1]);
    int status = 0;
    rusage usage{};
    const bool listened = started && ::wait4(listener, &status, 0, &usage) == listener && WIFEXITED(status) &&
                          WEXITSTATUS(status) == 0;
    int simulated = 0;
    const bool simulatorEnded = simulator > 0 && ::waitpid(simulator, &simulated, 0) == simulator;
    result.ok = listened && simulatorEnded && WIFEXITED(simulated) && WEXITSTATUS(simulated) == 0;
    result.listenPeakKiB = usage.ru_maxrss;
    std::ifstream file(summary);
    result.summary.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return result;
}

// At 8 m/s a 37.9 mm roller gives more than 1,300 events a second, so that
// every one of simulate's 1,300 lines a second is a new count: a day is
// 112,320,000 lines after the first.
void ADayOfLinesThroughListen(benchmark::State& state)
{
    const TempFolder folder;
    const Pipeline hundredth = SimulateIntoListen("864", folder);
    Pipeline day;
    for (auto _ : state)
        day = SimulateIntoListen("86400", folder);
    if (!hundredth.ok || !day.ok || day.summary != "112320001 counts read, 0 lines skipped\n") {
        state.SkipWithError(("the day's lines did not all come through: " + day.summary).c_str());
        return;
    }
    state.SetItemsProcessed(state.iterations() * 112'320'001);
    state.counters["listen_peak_KiB"] = static_cast<double>(day.listenPeakKiB);
    state.counters["listen_peak_KiB_hundredth"] = static_cast<double>(hundredth.listenPeakKiB);
}
BENCHMARK(ADayOfLinesThroughListen)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(1);

}  // namespace

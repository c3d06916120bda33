// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// reelwise-cli's table: a 1,000,000-row CSV to /dev/null, per row, beside
// writing the very same bytes from memory, which is the floor of any table;
// and verify reading that very table back as a counter's log; listen
// counting along with a million lines of a board, a row for each.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"

namespace {

constexpr int64_t Rows = 1'000'000;
// Counts that mode 1 keeps as they are: a log of them agrees with the model
// everywhere, so that verify checks every cell and writes no difference.
const std::vector<std::string> Table = {"table", "--from", "0", "--to", "999999", "--mode", "1", "--csv"};

void CliTableCsvToDevNull(benchmark::State& state)
{
    std::ofstream devNull("/dev/null", std::ios::binary);
    std::ostringstream err;
    for (auto _ : state)
        benchmark::DoNotOptimize(reelwise::RunCli(Table, devNull, err));
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(CliTableCsvToDevNull)->Unit(benchmark::kMillisecond);

void SameBytesFromMemoryToDevNull(benchmark::State& state)
{
    std::ostringstream table, err;
    reelwise::RunCli(Table, table, err);
    const std::string bytes = table.str();
    std::ofstream devNull("/dev/null", std::ios::binary);
    for (auto _ : state) {
        // In the table's own pieces of 64 KiB.
        for (size_t at = 0; at < bytes.size(); at += 1 << 16)
            devNull.write(bytes.data() + at, static_cast<std::streamsize>(std::min<size_t>(1 << 16, bytes.size() - at)));
        devNull.flush();
    }
    state.SetItemsProcessed(state.iterations() * Rows);
    state.counters["bytes_per_row"] = static_cast<double>(bytes.size()) / Rows;
}
BENCHMARK(SameBytesFromMemoryToDevNull)->Unit(benchmark::kMillisecond);

// The table as a log that agrees everywhere: every row computed and every
// cell compared. The log is a file, read through the file layer as a log
// file and standard input both are.
void CliVerifyOfAMillionRows(benchmark::State& state)
{
    std::ostringstream table, err;
    reelwise::RunCli(Table, table, err);
    const std::filesystem::path log = std::filesystem::temp_directory_path() / "reelwise-bench-log.csv";
    std::ofstream(log, std::ios::binary) << table.str();
    const std::vector<std::string> verify = {"verify", log.string(), "--mode", "1"};
    for (auto _ : state) {
        std::ostringstream out;
        benchmark::DoNotOptimize(reelwise::RunCli(verify, out, err));
    }
    std::filesystem::remove(log);
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(CliVerifyOfAMillionRows)->Unit(benchmark::kMillisecond);

// A board's million counts on standard input, a CSV row for each to
// /dev/null: the counts a second that listen keeps up with.
void CliListenToAMillionLines(benchmark::State& state)
{
    std::string lines;
    for (int64_t count = 0; count < Rows; ++count)
        lines += std::to_string(count) + "\r\n";
    std::ofstream devNull("/dev/null", std::ios::binary);
    const std::vector<std::string> listen = {"listen", "-", "--csv"};
    for (auto _ : state) {
        std::istringstream in(lines);
        std::ostringstream err;
        benchmark::DoNotOptimize(reelwise::RunCli(listen, in, devNull, err));
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(CliListenToAMillionLines)->Unit(benchmark::kMillisecond);

// Where the edges and the runs of a time lie: answered without a scan.
void CliEdges(benchmark::State& state)
{
    std::ostringstream out, err;
    for (auto _ : state) {
        out.str({});
        benchmark::DoNotOptimize(reelwise::RunCli({"edges", "--mode", "1", "--speed", "0.001"}, out, err));
    }
}
BENCHMARK(CliEdges)->Unit(benchmark::kMicrosecond);

void CliLocate(benchmark::State& state)
{
    std::ostringstream out, err;
    for (auto _ : state) {
        out.str({});
        benchmark::DoNotOptimize(reelwise::RunCli({"locate", "--time", "??.??.??", "--mode", "1", "--speed", "0.001"}, out, err));
    }
}
BENCHMARK(CliLocate)->Unit(benchmark::kMicrosecond);

}  // namespace

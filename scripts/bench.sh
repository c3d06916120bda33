#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Reelwise developers
# Builds the benchmarks optimised and runs them. This machine's timings are
# noisy, so by default every benchmark runs ten times, interleaved, and the
# medians are what to compare; arguments given replace those defaults and go
# to Google Benchmark as they are.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
cmake --preset bench
cmake --build build/bench --target reelwise_bench reelwise_cli_bench reelwise_widget_bench reelwise_startup_bench \
    reelwise_sensor_bench reelwise_page_bench
if [ $# -eq 0 ]; then
    set -- --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true \
        --benchmark_report_aggregates_only=true
fi
build/bench/bench/reelwise_bench "$@"
build/bench/bench/reelwise_cli_bench "$@"
build/bench/bench/reelwise_widget_bench "$@"
build/bench/bench/reelwise_sensor_bench "$@"
build/bench/bench/reelwise_page_bench "$@"
# Start-up and memory of the real program beside a minimal Qt window, in an
# Xvfb of its own; and the Windows program under Wine where the Windows
# build is there (scripts/cross-test.sh windows).
if [ -f build/windows/app/reelwise.exe ] && [ -d build/windows/wine ]; then
    export REELWISE_WINDOWS_PROGRAM="$PWD/build/windows/app/reelwise.exe" WINEPREFIX="$PWD/build/windows/wine" \
        WINEDEBUG=-all
fi
build/bench/bench/reelwise_startup_bench

#!/usr/bin/env bash
# Builds the benchmarks optimised and runs them. This machine's timings are
# noisy, so by default every benchmark runs ten times, interleaved, and the
# medians are what to compare; arguments given replace those defaults and go
# to Google Benchmark as they are.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
cmake --preset bench
cmake --build build/bench --target reelwise_bench reelwise_cli_bench reelwise_widget_bench reelwise_startup_bench
if [ $# -eq 0 ]; then
    set -- --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true \
        --benchmark_report_aggregates_only=true
fi
build/bench/bench/reelwise_bench "$@"
build/bench/bench/reelwise_cli_bench "$@"
build/bench/bench/reelwise_widget_bench "$@"
# Start-up and memory of the real program beside a minimal Qt window, in an
# Xvfb of its own.
build/bench/bench/reelwise_startup_bench

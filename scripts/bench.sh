#!/usr/bin/env bash
# Builds the benchmarks optimised and runs them; extra arguments go to
# Google Benchmark (for example --benchmark_repetitions=5).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DREELWISE_BUILD_TESTS=OFF
cmake --build build/bench --target reelwise_bench
exec build/bench/bench/reelwise_bench "$@"

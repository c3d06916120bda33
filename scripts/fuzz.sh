#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Reelwise developers
# Fuzzes the number texts, the settings file and the counter with clang's
# libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer.
#
#   scripts/fuzz.sh [target ...]      (default: all eight)
#   FUZZ_SECONDS=600 scripts/fuzz.sh  (default: 60 seconds per target)
#
# Each target starts from its checked-in corpus (fuzz/corpus/<target>, the
# cases the tests know) and keeps what it learns in build/fuzz/corpus/. An
# input that finds a fault is saved in build/fuzz/crashes/<target>/ and
# fails the run: mend the fault and copy the input into fuzz/corpus/<target>/,
# where the test suite replays it in every build from then on.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
seconds=${FUZZ_SECONDS:-60}
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(text_to_number_fuzz number_to_text_fuzz settings_fuzz counter_fuzz cli_fuzz verify_fuzz sensor_fuzz midi_fuzz)
fi

cmake --preset fuzz
cmake --build build/fuzz --target "${targets[@]}"

# One target a core: each is a single process, so on two cores two run at once.
# Memory is bounded too: an input that makes a target hold far more than it
# reads (a record of commas alone once grew 34 times its size) fails the
# run, as a hang does.
run_target() {
    local target=$1 work=build/fuzz/corpus/$1 crashes=build/fuzz/crashes/$1
    mkdir -p "$work" "$crashes"
    build/fuzz/fuzz/"$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -rss_limit_mb=512 -malloc_limit_mb=64 \
        -artifact_prefix="$crashes/" "$work" "fuzz/corpus/$target" >"build/fuzz/$target.log" 2>&1
}
echo "== ${targets[*]}: $seconds s each, $(nproc) at a time"
pids=()
for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do
        wait -n || true  # each target's status is collected below
    done
    run_target "$target" &
    pids+=($!)
done

summary=()
status=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    log=build/fuzz/$target.log
    if wait "${pids[$i]}"; then
        result=passed
    else
        result=FAILED
        status=1
        echo "== $target FAILED"
        tail -n 40 "$log"
        echo "The input that failed is in build/fuzz/crashes/$target/; copy it into fuzz/corpus/$target/ once mended."
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    summary+=("$(printf '%-22s %-7s %12s runs %8s/s' "$target" "$result" "${runs:-?}" "${rate:-?}")")
done

echo "== Fuzzing summary"
printf '%s\n' "${summary[@]}"
exit $status

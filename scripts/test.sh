#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Reelwise developers
# Installs what is missing, then builds and runs every test twice: once as
# the program ships (warnings as errors), once under AddressSanitizer and
# UndefinedBehaviorSanitizer, where any report fails the run. Then it builds
# the Debian package and checks it, the installed copy included, and starts
# the guide's commands as a user does. Last, each fuzz target runs for a
# minute (FUZZ_SECONDS to change that).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
jobs=$(nproc)

echo "== Release build and tests"
cmake --preset test
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs"

echo "== Sanitizer build and tests (clang, ASan + UBSan)"
cmake --preset sanitize
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

scripts/package-test.sh

echo "== The guide's commands, started as a user starts them"
scripts/quick-start-test.sh

echo "== Fuzzing (libFuzzer, ASan + UBSan)"
scripts/fuzz.sh

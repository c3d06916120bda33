#!/usr/bin/env bash
# Takes the README's picture of the window: the end-to-end test that starts
# the real program in Xvfb saves what the X server shows of it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
cmake --preset test
cmake --build build/test --target end_to_end_tests
build/test/tests/end_to_end_tests --gtest_filter='EndToEnd.AFirstStart*'
mkdir -p docs
cp build/test/tests/reelwise-window.png docs/reelwise-window.png

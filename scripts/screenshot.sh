#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Reelwise developers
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
# The Windows window under Wine, where the Windows build is there
# (scripts/cross-test.sh windows).
if [ -f build/windows/app/reelwise.exe ]; then
    WINEPREFIX="$PWD/build/windows/wine" WINEDEBUG=-all REELWISE_WINDOWS_PROGRAM="$PWD/build/windows/app/reelwise.exe" \
        build/test/tests/end_to_end_tests --gtest_filter='WindowsCopy.KeepsItsCount*'
    cp build/test/tests/reelwise-window-windows.png docs/reelwise-window-windows.png
fi

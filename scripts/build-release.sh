#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Reelwise developers
# Installs what is missing and builds the named targets of the release
# build (build/release), one caller at a time: scripts/run.sh and
# scripts/simulate.sh started together take turns, rather than installing
# and building into the same folder at once.
#
#   scripts/build-release.sh TARGET ...
set -euo pipefail
cd "$(dirname "$0")/.."

mkdir -p build
# The lock is this script's own: the program started after it does not
# hold it.
exec 9>build/.release.lock
if ! flock -n 9; then
    echo "Waiting for another build of build/release to end..." >&2
    flock 9
fi
scripts/deps.sh
cmake --preset release
cmake --build build/release --target "$@"

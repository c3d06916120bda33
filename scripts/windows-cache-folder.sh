#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Reelwise developers
# The cache folder of a library built for Windows (scripts/qt-windows.sh,
# scripts/rtmidi-windows.sh): named by the library, its Debian version, the
# MinGW compiler's version and a digest of what it is built with (its
# options and rules, and the toolchain file), so that a change of any of
# them builds anew. Prints the folder; exits 0 where it is ready (built
# before, or unpacked from $REELWISE_BINARY_CACHE by scripts/binary-cache.sh),
# 1 where it is to be built.
#
#   scripts/windows-cache-folder.sh NAME VERSION COMPILER OPTION...
set -euo pipefail
cd "$(dirname "$0")/.."

name=$1 version=$2 compiler=$3
shift 3
digest=$(printf '%s\n' "$@" "$(cat cmake/toolchains/mingw-w64-x86_64.cmake)" | sha256sum | cut -c1-12)
prefix="${XDG_CACHE_HOME:-$HOME/.cache}/reelwise/$name-${version}-mingw${compiler}-${digest}"
echo "$prefix"
[ -f "$prefix/.complete" ] || scripts/binary-cache.sh "$prefix"

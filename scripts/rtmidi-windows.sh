#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Reelwise developers
# Builds RtMidi for Windows x86-64 (MinGW-w64), static, with Windows'
# multimedia MIDI (WinMM) alone, from Debian's own source of the RtMidi
# that this machine's librtmidi-dev is, into a cache outside the tree, and
# prints where it is. A second run with the same RtMidi, compiler and
# options finds the cache and does nothing.
#
#   scripts/rtmidi-windows.sh      -> prints the RtMidi folder (its last line)
#
# The folder holds include/rtmidi/RtMidi.h, lib/librtmidi.a and
# lib/pkgconfig/rtmidi.pc, which says where they are relative to itself and
# that a program linking the library links Windows' winmm too: the windows
# preset's pkg-config is pointed at it (scripts/cross-test.sh). The cache
# lies under ${XDG_CACHE_HOME:-~/.cache}/reelwise/, named by the RtMidi
# version, the compiler's version and a digest of the options below. One
# source file: some 20 seconds on two cores, or none where
# $REELWISE_BINARY_CACHE holds it as an archive (scripts/binary-cache.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
project=$PWD

scripts/deps.sh librtmidi-dev g++-mingw-w64-x86-64-posix cmake ninja-build dpkg-dev >&2
version=$(dpkg-query -W -f='${source:Version}' "librtmidi-dev:$(dpkg --print-architecture)")
compiler=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)

options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=OFF            # linked into the one self-contained .exe
    -DRTMIDI_API_WINMM=ON              # Windows' own MIDI, which every Windows has
    -DRTMIDI_API_JACK=OFF -DRTMIDI_API_ALSA=OFF  # Linux's systems: none on Windows
    -DRTMIDI_BUILD_TESTING=OFF         # its example programs: not used
    -DCMAKE_EXPORT_NO_PACKAGE_REGISTRY=ON  # no note of a passing build folder in ~/.cmake
)
# RtMidi marks its classes for export from a DLL; built into a program,
# nothing of it is to be exported from the .exe. And the sources' names
# that RtMidi's code quotes (__FILE__) without the temporary folder.
flags_rule='-URTMIDI_EXPORT -ffile-prefix-map=%s=rtmidi'
# Built before, or found in a folder of archives ($REELWISE_BINARY_CACHE):
# nothing to do.
if prefix=$(scripts/windows-cache-folder.sh rtmidi "$version" "$compiler" "${options[@]}" "$flags_rule"); then
    echo "$prefix"
    exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/reelwise-rtmidi-XXXXXX")
trap 'rm -rf "$work"' EXIT
source_dir=$(scripts/debian-source.sh rtmidi "$version" "$work")
# shellcheck disable=SC2059 # the rule is the format
flags=$(printf -- "$flags_rule" "$work")

echo "== Building RtMidi ${version} for Windows into $prefix" >&2
cmake -S "$source_dir" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$project/cmake/toolchains/mingw-w64-x86_64.cmake" \
    -DCMAKE_CROSSCOMPILING_EMULATOR= \
    -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_INSTALL_PREFIX="$prefix.partial" "${options[@]}" >"$work/configure.log" 2>&1 || {
    tail -n 60 "$work/configure.log" >&2
    exit 1
}
if ! grep -x -- "-- Compiling with support for: winmm" "$work/configure.log" >/dev/null; then
    echo "RtMidi would be built with other than WinMM:" >&2
    grep -- "-- Compiling with support for" "$work/configure.log" >&2
    exit 1
fi
cmake --build "$work/build" -j "$(nproc)" >"$work/build.log" 2>&1 || {
    tail -n 60 "$work/build.log" >&2
    exit 1
}
rm -rf "$prefix.partial"
cmake --install "$work/build" >/dev/null
# RtMidi's own .pc file names the folder it was installed to, which is not
# where the cache ends up, nor where an archive of it is unpacked; nor does
# it say that its WinMM part needs winmm. This one finds the folder from
# its own place (pkg-config's pcfiledir) and says what a static link needs.
upstream_version=${version%-*}
cat >"$prefix.partial/lib/pkgconfig/rtmidi.pc" <<PC
prefix=\${pcfiledir}/../..
libdir=\${prefix}/lib
includedir=\${prefix}/include/rtmidi

Name: librtmidi
Description: RtMidi for Windows (WinMM), static
Version: ${upstream_version}
Libs: -L\${libdir} -lrtmidi
Libs.private: -lwinmm
Cflags: -I\${includedir} -D__WINDOWS_MM__
PC
# RtMidi's CMake package names the temporary prefix too: only the .pc file is offered.
rm -rf "$prefix.partial/share/rtmidi"
rmdir --ignore-fail-on-non-empty "$prefix.partial/share"
# Complete only now: a build cut short leaves no cache that looks whole.
rm -rf "$prefix"
mv "$prefix.partial" "$prefix"
touch "$prefix/.complete"
echo "$prefix"

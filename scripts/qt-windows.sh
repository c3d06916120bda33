#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Reelwise developers
# Builds Qt for Windows x86-64 (MinGW-w64), static, from Debian's own source
# of the Qt that this machine's qt6-base-dev is, into a cache outside the
# tree, and prints where it is. A second run with the same Qt, compiler and
# options finds the cache and does nothing.
#
#   scripts/qt-windows.sh          -> prints the Qt folder (its last line)
#
# The cache lies under ${XDG_CACHE_HOME:-~/.cache}/reelwise/, named by the Qt
# version, the compiler's version and a digest of the options below, so that
# a change of any of them builds anew. About 25 minutes on two cores, or
# none where $REELWISE_BINARY_CACHE names a folder that holds this very
# cache folder as an archive (scripts/binary-cache.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
project=$PWD

# The host Qt runs moc, rcc and uic for the Windows build: the same version,
# built from its source package's version (a binary rebuild, "+b1", has the
# same source and no source package of its own name).
scripts/deps.sh qt6-base-dev g++-mingw-w64-x86-64-posix cmake ninja-build dpkg-dev >&2
version=$(dpkg-query -W -f='${source:Version}' "qt6-base-dev:$(dpkg --print-architecture)")
compiler=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)
# Where this machine's own Qt keeps its CMake files, whatever its processor.
host_cmake_dir=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake

# Only what Reelwise uses: Core, Gui, Widgets and Test, the windows and
# offscreen platforms. Each switch off saves build time or is needed:
options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=OFF            # one self-contained .exe, nothing to copy beside it
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF  # modules the program does not use
    -DFEATURE_vulkan=OFF -DFEATURE_icu=OFF      # not on MinGW here, and not needed
    -DFEATURE_tabletevent=OFF -DFEATURE_direct2d=OFF  # Debian's tarball drops the wintab sources both need
    -DFEATURE_directwrite3=OFF         # else the program fails to link QWindowsDirectWriteFontDatabase
    -DINPUT_opengl=no                  # FEATURE_opengl=OFF alone leaves dynamic OpenGL on
    -DFEATURE_freetype=ON              # the offscreen platform of the tests draws text with it
    # No folder of the machine that built Qt in the program: the prefix is
    # found beside the program at run time instead of written into it.
    -DFEATURE_relocatable=ON
    # Parts of Qt that the program neither uses nor can reach, off to build
    # Qt in less time (each is a large part of its module's sources):
    -DFEATURE_graphicsview=OFF         # the window is plain widgets
    -DFEATURE_mdiarea=OFF              # one plain window (the main window's bars stay: Qt's own code needs them)
    -DFEATURE_calendarwidget=OFF -DFEATURE_datetimeedit=OFF  # no dates are typed
    -DFEATURE_filedialog=OFF -DFEATURE_colordialog=OFF -DFEATURE_fontdialog=OFF -DFEATURE_wizard=OFF  # no dialog but the message box
    -DFEATURE_style_stylesheet=OFF     # the window's look is set in code, never by a style sheet
    -DFEATURE_textmarkdownreader=OFF -DFEATURE_textmarkdownwriter=OFF -DFEATURE_pdf=OFF  # no rich documents
    -DFEATURE_undocommand=OFF -DFEATURE_movie=OFF  # no undo stack, no animated images
    -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_ico=OFF  # the icons are PNG; the .ico is the resource's, read by Windows
)
# The sources' names that Qt's code quotes (__FILE__) without the temporary
# folder it is built in, which would else end up in the program.
no_build_paths_rule='-ffile-prefix-map=%s=qt'
# Built before, or found in a folder of archives ($REELWISE_BINARY_CACHE):
# nothing to do.
if prefix=$(scripts/windows-cache-folder.sh qt "$version" "$compiler" "${options[@]}" "$no_build_paths_rule"); then
    echo "$prefix"
    exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/reelwise-qt-XXXXXX")
trap 'rm -rf "$work"' EXIT
# Debian's source, as apt fetches it, Debian's patches applied.
source_dir=$(scripts/debian-source.sh qt6-base "$version" "$work")
# shellcheck disable=SC2059 # the rule is the format
no_build_paths=$(printf -- "$no_build_paths_rule" "$work")

echo "== Building Qt ${version} for Windows into $prefix" >&2
cmake -S "$source_dir" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$project/cmake/toolchains/mingw-w64-x86_64.cmake" \
    -DCMAKE_CROSSCOMPILING_EMULATOR= \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir" \
    -DCMAKE_C_FLAGS="$no_build_paths" -DCMAKE_CXX_FLAGS="$no_build_paths" \
    -DCMAKE_INSTALL_PREFIX="$prefix.partial" "${options[@]}" >"$work/configure.log" 2>&1 || {
    tail -n 60 "$work/configure.log" >&2
    exit 1
}
cmake --build "$work/build" -j "$(nproc)" >"$work/build.log" 2>&1 || {
    tail -n 60 "$work/build.log" >&2
    exit 1
}
rm -rf "$prefix.partial"
cmake --install "$work/build" >/dev/null
# Complete only now: a build cut short leaves no cache that looks whole.
rm -rf "$prefix"
mv "$prefix.partial" "$prefix"
touch "$prefix/.complete"
echo "$prefix"

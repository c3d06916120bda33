#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Reelwise developers
# Builds the Debian package from the package build (an installed copy) and
# checks it as a user and a distribution would: the desktop entry and the
# metainfo validate,
# lintian finds no error, and the program unpacked into a scratch root
# starts from its menu entry, closes, and keeps its settings in the
# per-user place of a temporary home, where the next start finds them: as
# root and as another user, each with a count of their own, and nothing
# written beside the program.
#
#   scripts/package-test.sh        (scripts/test.sh runs it)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh build-essential cmake ninja-build qt6-base-dev libfast-float-dev libcli11-dev fonts-liberation2 \
    desktop-file-utils appstream lintian xvfb xdotool libgtest-dev libx11-dev
jobs=$(nproc)

echo "== Package"
# The commands of the guide's "Installing" (docs/installing.md), in its order.
cmake --preset package >/dev/null
cmake --build build/package -j "$jobs"
rm -f build/package/reelwise_*.deb
(cd build/package && cpack -G DEB >/dev/null)
deb=$(ls build/package/reelwise_*.deb)
echo "$deb"
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'
dpkg-deb --contents "$deb" | awk '{print $6}'

root=$(mktemp -d /tmp/reelwise-root-XXXXXX)
trap 'rm -rf "$root"' EXIT
chmod 0755 "$root"
dpkg-deb -x "$deb" "$root"

echo "== The licence and the notices"
# GPL-3.0-or-later, with what the programs contain from others, as the
# package's machine-readable copyright file and the metainfo say it.
copyright="$root/usr/share/doc/reelwise/copyright"
for needed in "License: GPL-3.0-or-later" "Files: fast_float/*" "Files: CLI/*" "License: Expat" "License: BSD-3-clause"; do
    if ! grep -qF "$needed" "$copyright"; then
        echo "the package's copyright file lacks: $needed" >&2
        exit 1
    fi
done
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$root"/usr/share/metainfo/*.metainfo.xml || {
    echo "the metainfo names no GPL-3.0-or-later" >&2
    exit 1
}
echo "copyright: GPL-3.0-or-later, fast_float, CLI11; metainfo: GPL-3.0-or-later"

echo "== The documents the manual pages name"
for document in $(zcat "$root"/usr/share/man/man1/*.1.gz | grep -o '/usr/share/doc/reelwise/[A-Za-z.-]*' | sort -u); do
    if [ ! -f "$root$document" ]; then
        echo "a manual page names $document, which the package lacks" >&2
        exit 1
    fi
    echo "$document"
done

echo "== desktop-file-validate"
desktop-file-validate "$root/usr/share/applications/reelwise.desktop"
echo "== appstreamcli validate"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
echo "== lintian"
# Errors fail the run; warnings and notes are printed for the reader.
lintian --fail-on error --info "$deb"

echo "== The installed copy"
# The end-to-end tests' case for an installed copy, run on this one.
if [ ! -x build/test/tests/end_to_end_tests ]; then
    cmake --preset test >/dev/null
    cmake --build build/test -j "$jobs" --target end_to_end_tests
fi
output=$(REELWISE_INSTALLED_ROOT="$root" build/test/tests/end_to_end_tests --gtest_filter='InstalledCopy.*' 2>&1) || {
    echo "$output"
    exit 1
}
echo "$output" | grep -E '^\[ +(OK|PASSED|SKIPPED) +\]'
if echo "$output" | grep SKIPPED >/dev/null; then
    echo "the installed copy's test did not run" >&2
    exit 1
fi

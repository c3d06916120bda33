#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Reelwise developers
# Fetches Debian's source package of one version into a folder, as apt
# fetches it: its files checked against the archive's signed index, and
# Debian's patches applied by dpkg-source. Where apt knows no such source
# yet, the machine's own archive is added for sources too (deb-src), once.
#
#   scripts/debian-source.sh SOURCE_PACKAGE VERSION FOLDER
#   -> prints the unpacked source's folder (inside FOLDER)
#
# The build scripts of the dependencies Debian ships for Linux alone
# (scripts/qt-windows.sh, scripts/rtmidi-windows.sh) build from it.
set -euo pipefail

package=${1:?usage: scripts/debian-source.sh SOURCE_PACKAGE VERSION FOLDER}
version=${2:?usage: scripts/debian-source.sh SOURCE_PACKAGE VERSION FOLDER}
folder=${3:?usage: scripts/debian-source.sh SOURCE_PACKAGE VERSION FOLDER}

if ! apt-cache showsrc "$package" 2>/dev/null | grep "^Version: ${version}$" >/dev/null; then
    sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    # The machine's own archive, for sources too.
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
            "${sudo[@]}" tee /etc/apt/sources.list.d/reelwise-deb-src.sources >/dev/null
    else
        grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
            "${sudo[@]}" tee /etc/apt/sources.list.d/reelwise-deb-src.list >/dev/null
    fi
    "${sudo[@]}" apt-get update -q >&2
fi
chmod 0755 "$folder"  # apt fetches as its own user
(cd "$folder" && apt-get source -q "${package}=${version}" >&2)
# The unpacked tree is the only folder apt leaves there: PACKAGE-UPSTREAM_VERSION.
source_dir=$(find "$folder" -mindepth 1 -maxdepth 1 -type d -name "${package}-*" | head -n 1)
if [ -z "$source_dir" ]; then
    echo "apt-get source ${package}=${version} left no source folder in $folder" >&2
    exit 1
fi
echo "$source_dir"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Reelwise developers
# Installs Debian packages, only those that are missing: by default those
# that building, testing and running Reelwise need; or the packages named
# (scripts/cross-test.sh names its own). A package of another architecture
# ("name:arm64") adds that architecture to dpkg first. Needs root, or sudo.
set -euo pipefail

packages=("$@")
if [ ${#packages[@]} -eq 0 ]; then
    packages=(
        build-essential cmake ninja-build pkgconf
        ccache            # a source compiled once for the release and the package's build
        clang             # the sanitizer build
        libclang-rt-14-dev # its sanitizer and fuzzer run-time libraries
        qt6-base-dev      # Qt Widgets and Qt Test, with the platform plugins
        libfast-float-dev # reading typed numbers, the same on every platform
        libcli11-dev      # reelwise-cli reads its command line with CLI11
        fonts-liberation2 # the window's fonts
        fonts-dejavu-core # fallback for other characters
        libgtest-dev      # tests
        xvfb xauth xdotool libx11-dev # end-to-end tests: an X server (xvfb-run), a user's hands, a close request
        libbenchmark-dev  # bench/
        qt6-httpserver-dev # the phone page's server (the program is built without it where missing)
        qt6-websockets-dev # the phone page's live socket
        libqrencode-dev   # the phone page's address as a QR code
        chromium          # tests: the phone page opened in a real, headless browser
        librtmidi-dev     # MIDI time code out and machine control in (optional in the build)
        jackd2            # the MIDI test's JACK server, on its dummy driver
        desktop-file-utils appstream lintian # checking the Debian package
    )
fi

missing=()
architectures=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
        if [[ "$package" == *:* ]]; then
            architectures+=("${package##*:}")
        fi
    fi
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
for architecture in "${architectures[@]}"; do
    if ! dpkg --print-foreign-architectures | grep -qx "$architecture"; then
        "${sudo[@]}" dpkg --add-architecture "$architecture"
    fi
done
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

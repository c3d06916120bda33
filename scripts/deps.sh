#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Reelwise
# need, and only those that are missing. Needs root, or sudo for the install.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkgconf
    clang             # the sanitizer build
    libclang-rt-14-dev # its sanitizer and fuzzer run-time libraries
    qt6-base-dev      # Qt Widgets and Qt Test, with the platform plugins
    fonts-liberation2 # the window's fonts
    fonts-dejavu-core # fallback for other characters
    libgtest-dev      # tests
    xvfb xdotool libx11-dev # end-to-end tests: an X server, a user's hands, a close request
    libbenchmark-dev  # bench/
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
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
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

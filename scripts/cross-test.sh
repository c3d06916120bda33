#!/usr/bin/env bash
# Proves that the same figures come out everywhere: builds the tests for
# other platforms and runs them there, or under an emulator of them.
#
#   mingw           the core and its tests for Windows x86-64 (MinGW-w64,
#                   posix threads, the Windows file layer), under Wine
#   aarch64         the whole program and its tests for 64-bit ARM Linux (a
#                   Raspberry Pi's Debian, Debian's arm64 Qt), under qemu-user,
#                   the widgets on Qt's offscreen platform
#   long-double-64  the core and its tests natively with long double as a
#                   plain double, as with MSVC and on Apple Silicon
#
#   scripts/cross-test.sh [preset ...]   (default: all three)
#
# Every one of them must pass every test, among them the digest of the
# counter's figures and texts that the native build gives. GoogleTest is
# built from Debian's sources for each.
set -euo pipefail
cd "$(dirname "$0")/.."

presets=("$@")
if [ ${#presets[@]} -eq 0 ]; then
    presets=(mingw aarch64 long-double-64)
fi

packages=(cmake ninja-build googletest libfast-float-dev libcli11-dev)
for preset in "${presets[@]}"; do
    case "$preset" in
        mingw) packages+=(g++-mingw-w64-x86-64-posix wine64) ;;
        aarch64) packages+=(g++-aarch64-linux-gnu qemu-user qt6-base-dev qt6-base-dev:arm64) ;;
        long-double-64) packages+=(g++) ;;
        *) echo "unknown preset: $preset" >&2; exit 2 ;;
    esac
done
scripts/deps.sh "${packages[@]}"

jobs=$(nproc)
failed=()
for preset in "${presets[@]}"; do
    echo "== $preset"
    if [ "$preset" = mingw ]; then
        # A Windows of its own for the run, made before the tests start
        # side by side (two first starts at once race to make it).
        export WINEPREFIX="$PWD/build/mingw/wine" WINEDEBUG=-all
        mkdir -p build/mingw
        /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1 || true
    fi
    mkdir -p build
    if cmake --preset "$preset" >"build/$preset.configure.log" 2>&1 || { cat "build/$preset.configure.log"; false; }; then
        if cmake --build "build/$preset" -j "$jobs" && ctest --test-dir "build/$preset" --output-on-failure -j "$jobs"; then
            continue
        fi
    fi
    failed+=("$preset")
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "Failed on: ${failed[*]}" >&2
    exit 1
fi
echo "Every test passed on: ${presets[*]}"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Reelwise developers
# Proves that the same figures come out everywhere: builds the tests for
# other platforms and runs them there, or under an emulator of them.
#
#   mingw           the core and its tests alone for Windows x86-64
#                   (MinGW-w64, the Windows file layer), under Wine: a quick
#                   check with no Qt to build; the windows preset runs the
#                   same tests among its own, so the default leaves it out
#   windows         the whole program and every test for Windows x86-64 with
#                   the project's static Qt (scripts/qt-windows.sh builds it
#                   once into a cache), under Wine, the widgets on Qt's
#                   offscreen platform
#   aarch64         the whole program and its tests for 64-bit ARM Linux (a
#                   Raspberry Pi's Debian, Debian's arm64 Qt), under qemu-user,
#                   the widgets on Qt's offscreen platform
#   long-double-64  the core and its tests natively with long double as a
#                   plain double, as with MSVC and on Apple Silicon
#   firmware        the example roller sensor's firmware for an Arduino Uno
#                   (Debian's Arduino makefile), run on a simulated
#                   ATmega328P (simavr) while a roller turns its sensors,
#                   its lines read by reelwise-cli listen
#
#   scripts/cross-test.sh [preset ...]
#   (default: windows aarch64 long-double-64 firmware)
#
# Every one of them must pass every test, among them the digest of the
# counter's figures and texts that the native build gives. GoogleTest is
# built from Debian's sources for each.
set -euo pipefail
cd "$(dirname "$0")/.."

presets=("$@")
if [ ${#presets[@]} -eq 0 ]; then
    presets=(windows aarch64 long-double-64 firmware)
fi

packages=(cmake ninja-build googletest libfast-float-dev libcli11-dev)
for preset in "${presets[@]}"; do
    case "$preset" in
        mingw) packages+=(g++-mingw-w64-x86-64-posix wine64 icoutils librsvg2-bin) ;;
        windows) packages+=(ccache g++-mingw-w64-x86-64-posix wine64 icoutils librsvg2-bin fonts-liberation2 xvfb xauth) ;;
        aarch64) packages+=(ccache g++-aarch64-linux-gnu qemu-user qt6-base-dev qt6-base-dev:arm64) ;;
        long-double-64) packages+=(g++) ;;
        firmware) packages+=(g++ arduino-mk arduino-core-avr libsimavr-dev libelf-dev pkgconf) ;;
        *) echo "unknown preset: $preset" >&2; exit 2 ;;
    esac
done
scripts/deps.sh "${packages[@]}"

jobs=$(nproc)
failed=()

# The functions below run inside an `if`, where bash ignores `set -e`:
# every step ends with `|| return 1`, so that a failing step fails its
# preset. A search in a pipe reads to the end (grep without -q): under
# pipefail, a writer cut off early would fail the pipe.

# The Windows packages, made and tried as a Windows user meets them: the
# portable ZIP holds the two programs, the README and the licence and
# nothing else; the installer (the installed build) installs, runs and
# uninstalls under Wine. Then the real reelwise.exe in an Xvfb of its own,
# worked as a person would: the end-to-end tests of the native build, told
# where it is. Their picture of the window is the README's Windows one.
windows_packages_and_end_to_end() {
    scripts/deps.sh nsis unzip xvfb xdotool libx11-dev >/dev/null || return 1
    local version zip
    version=$(sed -n 's/^project(Reelwise VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt) || return 1
    rm -f build/windows/reelwise-*.zip build/windows-installed/reelwise-*-setup.exe || return 1
    (cd build/windows && cpack >/dev/null) || return 1
    zip=build/windows/reelwise-$version-windows-x64.zip
    local listed expected
    listed=$(unzip -Z1 "$zip" | sort | tr '\n' ' ') || return 1
    expected=$(printf "reelwise-$version-windows-x64/%s\n" LICENSE.txt README.txt THIRD-PARTY-NOTICES.txt \
        reelwise-cli.exe reelwise.exe | sort | tr '\n' ' ') || return 1
    if [ "$listed" != "$expected" ]; then
        echo "$zip holds: $listed" >&2
        return 1
    fi
    # Its texts as a Windows user reads them: every line ended CR LF, the
    # GPL, Qt's LGPL with where its source is, the user's README.
    local text needed
    for text in LICENSE.txt README.txt THIRD-PARTY-NOTICES.txt; do
        if unzip -p "$zip" "reelwise-$version-windows-x64/$text" | grep -v $'\r$' >/dev/null; then
            echo "$text in $zip has lines that do not end CR LF" >&2
            return 1
        fi
    done
    for needed in "LICENSE.txt:GNU GENERAL PUBLIC LICENSE" "THIRD-PARTY-NOTICES.txt:GNU LESSER GENERAL PUBLIC LICENSE" \
        "THIRD-PARTY-NOTICES.txt:qt6-base, version" "THIRD-PARTY-NOTICES.txt:fast_float" \
        "THIRD-PARTY-NOTICES.txt:CLI11" "README.txt:reelwise-cli --help"; do
        if ! unzip -p "$zip" "reelwise-$version-windows-x64/${needed%%:*}" | grep -F "${needed#*:}" >/dev/null; then
            echo "${needed%%:*} in $zip lacks: ${needed#*:}" >&2
            return 1
        fi
    done
    ls -l "$zip" || return 1
    cmake --preset windows-installed >/dev/null || return 1
    cmake --build build/windows-installed -j "$jobs" || return 1
    (cd build/windows-installed && cpack >/dev/null) || return 1
    local installer
    installer=$(ls "$PWD"/build/windows-installed/reelwise-*-setup.exe) || return 1
    ls -l "$installer" || return 1
    # A version of its own, as Explorer's details show it.
    if ! wrestool -x --raw --type=version "$installer" | strings -el | grep -F "Reelwise $version installer" >/dev/null; then
        echo "$installer has no version of its own" >&2
        return 1
    fi
    if [ ! -x build/test/tests/end_to_end_tests ]; then
        cmake --preset test >/dev/null || return 1
        cmake --build build/test -j "$jobs" --target end_to_end_tests || return 1
    fi
    REELWISE_WINDOWS_PROGRAM="$PWD/build/windows/app/reelwise.exe" REELWISE_WINDOWS_INSTALLER="$installer" \
        REELWISE_WINDOWS_CLI="$PWD/build/windows/cli/reelwise-cli.exe" \
        build/test/tests/end_to_end_tests --gtest_filter='WindowsCopy.*:WindowsListen.*:WindowsInstaller.*' || return 1
}

# This machine's reelwise-cli, the one the other platforms are held to.
native_cli() {
    if [ ! -x build/test/cli/reelwise-cli ]; then
        cmake --preset test >/dev/null || return 1
        cmake --build build/test -j "$jobs" --target reelwise-cli || return 1
    fi
}

# The arm64 Debian package for a Raspberry Pi: the installed copy built for
# arm64, packaged with arm64's dependencies, checked by lintian, unpacked
# and run under qemu: both programs answer, and reelwise-cli's figures are
# the native program's to the byte.
arm64_package() {
    scripts/deps.sh lintian >/dev/null || return 1
    cmake --preset aarch64-package >/dev/null || return 1
    cmake --build build/aarch64-package -j "$jobs" || return 1
    rm -f build/aarch64-package/reelwise_*_arm64.deb || return 1
    (cd build/aarch64-package && cpack -G DEB >/dev/null) || return 1
    local deb root
    deb=$(ls build/aarch64-package/reelwise_*_arm64.deb) || return 1
    dpkg-deb --field "$deb" Package Version Architecture Depends || return 1
    lintian --fail-on error --info "$deb" || return 1
    root=$(mktemp -d /tmp/reelwise-arm64-XXXXXX) || return 1
    # shellcheck disable=SC2064 # the folder is known now
    trap "rm -rf '$root'; trap - RETURN" RETURN
    dpkg-deb -x "$deb" "$root" || return 1
    local run=(/usr/bin/qemu-aarch64 -L /)
    "${run[@]}" "$root/usr/bin/reelwise" --version || return 1
    "${run[@]}" "$root/usr/bin/reelwise-cli" --version || return 1
    native_cli || return 1
    local arguments=(--csv --mode 3 --speed 38.10 table --from -500 --to 500000 --every 997)
    if ! cmp <("${run[@]}" "$root/usr/bin/reelwise-cli" "${arguments[@]}") \
        <(build/test/cli/reelwise-cli "${arguments[@]}"); then
        echo "the arm64 reelwise-cli's table is not the native one" >&2
        return 1
    fi
    echo "the arm64 package's programs run; its table is the native one"
}

# The example firmware, built as a user builds it, on a simulated board: a
# roller turned slowly gives every count with its edge's time, then the
# tape stands (a note); a
# fast wind (10000 events a second) leaves lines out but never the last
# count, and reelwise-cli listen counts every event of it; a reel sensor's
# pulses come with the count at each.
firmware() {
    local out="$PWD/build/firmware"
    mkdir -p "$out" || return 1
    make -C examples/quadrature-counter OBJDIR="$out/uno" >"$out/make.log" 2>&1 || { cat "$out/make.log"; return 1; }
    # (The makefile refuses a program too large for the board.)
    avr-size -C --mcu=atmega328p "$out/uno/quadrature-counter.elf" | grep -E "^(Program|Data):" || return 1
    # shellcheck disable=SC2046 # pkg-config's words are separate flags
    g++ -std=c++20 -O2 -Wall -Wextra -Werror examples/quadrature-counter/simulation/roller-simulation.cpp \
        $(pkg-config --cflags --libs simavr) -o "$out/roller-simulation" || return 1
    local board=("$out/roller-simulation") elf="$out/uno/quadrature-counter.elf" printed expected
    printed=$("${board[@]}" "$elf" +40 -20 2>/dev/null | tr -d '\r') || return 1
    expected=$({ echo "# reelwise quadrature counter 1.1"; seq 0 40; seq 39 -1 20; echo "# alive"; }) || return 1
    # Each count with its edge's time: the edges come a millisecond apart,
    # which micros() gives to its 4 us (the first count is the start's,
    # before any edge).
    local counts late
    counts=$(cut -d, -f1 <<<"$printed") || return 1
    late=$(grep , <<<"$printed" | cut -d, -f2 |
        awk 'NR > 2 { d = $1 - p; if (d < 990 || d > 1010) late++ } { p = $1 } END { print late + 0 }') || return 1
    if [ "$counts" != "$expected" ] || [ "$late" != 0 ]; then
        echo "the board printed, for 2 turns forward and 1 back, a millisecond an edge:" >&2
        echo "$printed" >&2
        return 1
    fi
    native_cli || return 1
    local rows summary
    rows=$("${board[@]}" --every 100 "$elf" +20000 -7000 2>/dev/null |
        build/test/cli/reelwise-cli --csv listen - 2>"$out/summary.txt") || return 1
    summary=$(cat "$out/summary.txt") || return 1
    if [ "$(tail -n 1 <<<"$rows" | cut -d, -f2,3)" != "13000,13000" ] || [[ "$summary" != *" 0 lines skipped" ]]; then
        echo "listen after a fast wind of 20000 events on and 7000 back: $(tail -n 1 <<<"$rows"); $summary" >&2
        return 1
    fi
    # A supply reel's sensor on pin 4, a pulse every 50 events: a line of
    # its own at each pulse, with the count then, either way the reel
    # turns; piped into listen, 84 events a turn (a 7" reel's), no slip.
    local pulses
    pulses=$("${board[@]}" --reel 50 "$elf" +200 -100 2>/dev/null | tr -d '\r' |
        awk -F, 'NF == 3 && $3 != p { printf "%s,%s ", $1, $3; p = $3 }') || return 1
    if [ "$pulses" != "50,1 100,2 150,3 200,4 150,5 100,6 " ]; then
        echo "the board's reel pulses, a pulse every 50 events for 200 on and 100 back: $pulses" >&2
        return 1
    fi
    "${board[@]}" --reel 84 "$elf" +2000 2>/dev/null | build/test/cli/reelwise-cli --csv listen - >/dev/null \
        2>"$out/reel-summary.txt" || return 1
    if ! grep -qx "the tape that remains: measuring the supply reel: 21 turns, its pack's pitch not yet known" \
        "$out/reel-summary.txt" || ! grep -qx "slips: none" "$out/reel-summary.txt"; then
        echo "listen after the board's 2000 events with a reel of 84 a turn:" >&2
        cat "$out/reel-summary.txt" >&2
        return 1
    fi
    echo "the firmware on a simulated Uno: every count of a slow turn, timed to its edge; a fast wind's last count, 13000; $summary; a reel's every pulse with its count, 21 turns measured, no slip"
}

# A preset's tests, under the command given (an X server for Windows'
# console). Under Wine the test programs that failed run once more: Wine's
# server, ending between two programs, can drop the next one's start
# ("wine client error: recvmsg: Connection reset by peer"); a test that
# fails again fails the run, and the first failure stays in the log.
run_tests() {
    local preset=$1
    shift
    "$@" ctest --test-dir "build/$preset" --output-on-failure -j "$jobs" && return 0
    case "$preset" in
        windows|mingw)
            echo "== $preset: the tests that failed, once more"
            "$@" ctest --test-dir "build/$preset" --output-on-failure --rerun-failed || return 1
            ;;
        *) return 1 ;;
    esac
}

for preset in "${presets[@]}"; do
    echo "== $preset"
    if [ "$preset" = firmware ]; then
        firmware || failed+=("$preset")
        continue
    fi
    if [ "$preset" = mingw ] || [ "$preset" = windows ]; then
        # A Windows of its own for the run, made before the tests start
        # side by side (two first starts at once race to make it).
        export WINEPREFIX="$PWD/build/$preset/wine" WINEDEBUG=-all
        mkdir -p "build/$preset"
        /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1 || true
    fi
    if [ "$preset" = windows ]; then
        REELWISE_QT_WINDOWS=$(scripts/qt-windows.sh | tail -n 1)
        export REELWISE_QT_WINDOWS
    fi
    mkdir -p build
    if cmake --preset "$preset" >"build/$preset.configure.log" 2>&1 || { cat "build/$preset.configure.log"; false; }; then
        # Wine makes a console only where it has a display: the Windows
        # tests run in an X server of their own (the widgets stay offscreen).
        run=()
        if [ "$preset" = windows ]; then
            run=(xvfb-run --auto-servernum)
        fi
        if cmake --build "build/$preset" -j "$jobs" && run_tests "$preset" "${run[@]}" &&
            { [ "$preset" != windows ] || windows_packages_and_end_to_end; } &&
            { [ "$preset" != aarch64 ] || arm64_package; }; then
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

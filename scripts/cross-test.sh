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
#                   the project's static Qt and RtMidi (scripts/qt-windows.sh
#                   and scripts/rtmidi-windows.sh build them once into a
#                   cache), under Wine, the widgets on Qt's offscreen
#                   platform; Wine has no MIDI device here, so MIDI's tests
#                   there are its bytes and the window's line for no port
#   aarch64         the whole program and its tests for 64-bit ARM Linux (a
#                   Raspberry Pi's Debian, Debian's arm64 Qt), under qemu-user,
#                   the widgets on Qt's offscreen platform
#   long-double-64  the core and its tests natively with long double as a
#                   plain double, as with MSVC and on Apple Silicon
#   firmware        the example roller sensor's firmware for an Arduino Uno
#                   (Debian's Arduino makefile), run on a simulated
#                   ATmega328P (simavr) while a roller turns its sensors,
#                   its lines read by reelwise-cli listen, its deck's keys
#                   driven by commands on its serial port; then reelwise-cli
#                   drive through it to a simulated deck whose transport
#                   turns the roller (and the arm64 and Windows builds' drive,
#                   under qemu and Wine, where their presets have run)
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
        # The Raspberry Pi's program has the phone page and MIDI as Linux's has.
        aarch64) packages+=(ccache g++-aarch64-linux-gnu qemu-user qt6-base-dev qt6-base-dev:arm64
                            qt6-httpserver-dev:arm64 qt6-websockets-dev:arm64 libqrencode-dev:arm64 librtmidi-dev:arm64) ;;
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
# where it is. Their picture of the window is the guide's Windows one (docs/installing.md).
windows_packages_and_end_to_end() {
    scripts/deps.sh nsis unzip xvfb xdotool libx11-dev >/dev/null || return 1
    # The program's MIDI is Windows' own: it calls WinMM's MIDI output
    # (winmm.dll alone says nothing: Qt imports it for its timers).
    if ! x86_64-w64-mingw32-objdump -p build/windows/app/reelwise.exe | grep -w "midiOutOpen" >/dev/null; then
        echo "build/windows/app/reelwise.exe does not call midiOutOpen: built without its MIDI ports" >&2
        return 1
    fi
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
        "THIRD-PARTY-NOTICES.txt:CLI11" "THIRD-PARTY-NOTICES.txt:RtMidi (MIDI ports, WinMM)" \
        "README.txt:reelwise-cli --help"; do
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

# A command to the board with its checksum, the XOR of its bytes, computed
# here, apart from the firmware's own: "!1,play" -> "!1,play*38".
command_line() {
    local text=$1 sum=0 i code
    for ((i = 0; i < ${#text}; i++)); do
        printf -v code '%d' "'${text:i:1}"
        sum=$((sum ^ code))
    done
    printf '%s*%02X' "$text" "$sum"
}

# The presses of PIN in roller-simulation's --pins FILE, where the pin at
# LEVEL is pressed: "START LENGTH" a press, in ms, the length "held" for
# one that never ended. A pin records nothing while it floats.
presses() {
    awk -v pin="$2" -v on="$3" '$2 == pin {
        if ($3 == on && !down) { down = 1; at = $1 }
        else if ($3 != on && down) { down = 0; printf "%.3f %.3f\n", at, $1 - at }
    } END { if (down) printf "%.3f held\n", at }' "$1"
}

# Whether PIN's presses are those expected, "FROM:LENGTH ...", in ms: each
# begins within 3 ms after FROM, the time its command's line began on the
# wire (some 1 ms on it, and the board's loop), and lasts LENGTH +-2 ms.
# "" expects none.
expect_presses() {
    local file=$1 pin=$2 on=$3 expected=$4 what=$5 found
    found=$(presses "$file" "$pin" "$on" | tr '\n' ' ') || return 1
    if ! awk -v found="$found" -v expected="$expected" 'BEGIN {
        n = split(found, f, " "); m = split(expected, e, " ")
        if (n != 2 * m) exit 1
        for (i = 1; i <= m; i++) {
            split(e[i], x, ":"); d = f[2 * i - 1] - x[1]
            if (d < 0 || d > 3) exit 1
            if (x[2] == "held") { if (f[2 * i] != "held") exit 1 }
            else if (f[2 * i] == "held" || f[2 * i] - x[2] < -2 || f[2 * i] - x[2] > 2) exit 1
        }
    }'; then
        echo "$what: pin $pin pressed at and for (ms): ${found:-never}; expected: ${expected:-never}" >&2
        return 1
    fi
}

# The answers the board printed, on one line, against those expected
# (their sums computed here).
expect_answers() {
    local printed=$1 what=$2 answers expected="" answer
    shift 2
    for answer in "$@"; do
        expected+="$(command_line "$answer") "
    done
    answers=$(grep '^!' <<<"$printed" | tr '\n' ' ') || true
    if [ "$answers" != "$expected" ]; then
        echo "$what: the board answered: ${answers:-nothing}; expected: ${expected:-nothing}" >&2
        return 1
    fi
}

# The board's keys driven by commands on its serial port, each check a
# script of commands sent at given times (ms from the board's start) and
# the outputs' presses that must follow: a key pressed for the deck's press
# at its polarity, or held; a timed key; the commands refused and not done;
# a repeat answered and not redone; the heartbeat and `free`; and the
# counts of a fast wind with commands among them. Sets `command_figures`.
firmware_commands() {
    local out=$1 elf=$2 board=("$out/roller-simulation") pins=$out/pins.txt printed sends=() case momentary=""
    send_command() { sends+=(--send "$1:$(command_line "$2")${3:-}"); }
    # The five keys each once, then free, for each wiring: PRESS LOW HELD.
    for case in "150 0 0" "150 1 0" "50 0 1" "50 1 1"; do
        local press low held on length
        read -r press low held <<<"$case"
        on=$((1 - low))
        sends=()
        send_command 200 "!1,deck,$press,$low,$held"
        send_command 300 '!2,play'
        send_command 500 '!3,fwd'
        send_command 700 '!4,back'
        send_command 900 '!5,pause'
        send_command 1100 '!6,stop' '\r'
        send_command 1400 '!7,free'
        printed=$("${board[@]}" "${sends[@]}" --pins "$pins" --until 2000 "$elf" 2>/dev/null | tr -d '\r') || return 1
        expect_answers "$printed" "the keys, wired $case" '!ok,1' '!ok,2' '!ok,3' '!ok,4' '!ok,5' '!ok,6' '!ok,7' ||
            return 1
        # A drive's deck brings the count of the standing tape after its
        # answer: the program's reference.
        if [ "$(grep -A1 '^!ok,1\*' <<<"$printed" | sed -n 2p | cut -d, -f1)" != 0 ]; then
            echo "no count after the answer to deck, wired $case:" >&2
            echo "$printed" >&2
            return 1
        fi
        length=$press
        if [ "$held" = 1 ]; then
            length=200
        fi
        expect_presses "$pins" 6 "$on" "300:$length" "play, wired $case" || return 1
        expect_presses "$pins" 7 "$on" "500:$length" "fwd, wired $case" || return 1
        expect_presses "$pins" 8 "$on" "700:$length" "back, wired $case" || return 1
        expect_presses "$pins" 9 "$on" "900:$length" "pause, wired $case" || return 1
        expect_presses "$pins" 5 "$on" "1100:$press" "stop, wired $case" || return 1
        expect_presses "$pins" 13 1 "300:1100" "the LED, wired $case" || return 1
        if [ "$case" = "150 1 0" ]; then
            momentary=$(presses "$pins" 6 0 | cut -d' ' -f2) || return 1
        fi
    done

    # A timed key: stop 80 ms after the wind began, whatever the press.
    sends=()
    send_command 200 '!1,fwd,80'
    send_command 600 '!2,free'
    printed=$("${board[@]}" "${sends[@]}" --pins "$pins" --until 1000 "$elf" 2>/dev/null | tr -d '\r') || return 1
    expect_answers "$printed" "a timed key" '!ok,1' '!ok,2' || return 1
    expect_presses "$pins" 7 1 "200:80" "fwd,80" || return 1
    local timed
    timed=$(awk '$2 == 7 && $3 == 1 && !f { f = $1 } $2 == 5 && $3 == 1 && !s { s = $1 }
        END { printf "%.2f", s - f }' "$pins") || return 1
    if ! awk -v t="$timed" 'BEGIN { exit !(t >= 78 && t <= 82) }'; then
        echo "fwd,80: stop pressed $timed ms after the wind" >&2
        return 1
    fi

    # Lines that are no command go unanswered and undone: a wrong sum, a
    # line of 81 bytes and more whose tail is a good command (a reader that
    # starts anew when its 80 bytes are full would take it). Commands
    # refused are answered no and undone. Then a good one, with CR LF.
    local long
    long=$(printf 'x%.0s' {1..81})$(command_line '!2,play')
    sends=(--send "200:!1,play*00" --send "300:$long")
    send_command 400 '!3,record'
    send_command 500 '!4,fwd,0'
    send_command 600 '!5,play,10001'
    send_command 700 '!6,deck,5,0,0'
    send_command 800 '!7,deck,100,2,0'
    send_command 900 '!8,stop,1'
    send_command 1000 '!9,back,1,2'
    send_command 1100 '!10,play' '\r'
    send_command 1300 '!11,free'
    printed=$("${board[@]}" "${sends[@]}" --pins "$pins" --until 1500 "$elf" 2>/dev/null | tr -d '\r') || return 1
    expect_answers "$printed" "lines refused" '!no,3,verb' '!no,4,value' '!no,5,value' '!no,6,value' \
        '!no,7,value' '!no,8,value' '!no,9,value' '!ok,10' '!ok,11' || return 1
    local pin
    for pin in 5 7 8 9; do
        expect_presses "$pins" "$pin" 1 "" "lines refused" || return 1
    done
    expect_presses "$pins" 6 1 "1100:100" "lines refused, then play" || return 1

    # A command sent again (its answer lost) is answered again, not done
    # again: one press.
    sends=()
    send_command 200 '!9,play'
    send_command 500 '!9,play'
    send_command 700 '!10,free'
    printed=$("${board[@]}" "${sends[@]}" --pins "$pins" --until 1000 "$elf" 2>/dev/null | tr -d '\r') || return 1
    expect_answers "$printed" "a command repeated" '!ok,9' '!ok,9' '!ok,10' || return 1
    expect_presses "$pins" 6 1 "200:100" "a command repeated" || return 1

    # The heartbeat: a held play kept by beats every 250 ms, then silence:
    # a second after the last beat came, play released and stop pressed at
    # once, and the halt said; nothing more after.
    sends=()
    send_command 100 '!1,deck,100,0,1'
    send_command 200 '!2,play'
    local beat answers=('!ok,1' '!ok,2')
    for beat in 3 4 5 6 7 8 9; do
        send_command $((200 + 250 * (beat - 2))) "!$beat,beat"
        answers+=("!ok,$beat")
    done
    printed=$("${board[@]}" "${sends[@]}" --pins "$pins" --until 4500 "$elf" 2>/dev/null | tr -d '\r') || return 1
    expect_answers "$printed" "the heartbeat" "${answers[@]}" '!halt,silent' || return 1
    # The last beat is whole on the board when its LF has come: 11 bytes
    # on the wire after 1950 ms.
    local heard stop halt
    heard=$(awk 'BEGIN { printf "%.3f", 1950 + 11 * 10000 / 115200 }') || return 1
    stop=$(awk '$2 == 5 && $3 == 1 { print $1; exit }' "$pins") || return 1
    halt=$(awk -v heard="$heard" -v stop="${stop:-0}" 'BEGIN { printf "%.2f", stop - heard }') || return 1
    if [ -z "$stop" ]; then
        echo "the heartbeat: stop never pressed" >&2
        return 1
    fi
    if ! awk -v t="$halt" 'BEGIN { exit !(t >= 980 && t <= 1020) }'; then
        echo "the heartbeat: stop pressed $halt ms after the last beat" >&2
        return 1
    fi
    expect_presses "$pins" 5 1 "$(awk -v stop="$stop" 'BEGIN { printf "%.3f:100", stop - 1 }')" \
        "the heartbeat: one stop" || return 1
    # Play, held from its key on, released as stop is pressed (the board
    # releases a key before it presses the next, some microseconds apart).
    local play
    play=$(presses "$pins" 6 1 | tr '\n' ' ') || return 1
    if ! awk -v play="$play" -v stop="$stop" 'BEGIN {
        n = split(play, p, " "); end = p[1] + p[2]
        exit !(n == 2 && p[1] >= 200 && p[1] <= 203 && end <= stop && stop - end < 0.1)
    }'; then
        echo "the heartbeat: play pressed at and for (ms): ${play:-never}; expected from 200 until stop at $stop" >&2
        return 1
    fi
    expect_presses "$pins" 13 1 "$(awk -v stop="$stop" 'BEGIN { printf "200:%.3f", stop + 100 - 201 }')" \
        "the heartbeat: the LED out after the stop's press" || return 1

    # free: the held wind released, the link no longer watched: no halt.
    sends=()
    send_command 100 '!1,deck,100,0,1'
    send_command 200 '!2,fwd'
    send_command 400 '!3,free'
    printed=$("${board[@]}" "${sends[@]}" --pins "$pins" --until 2500 "$elf" 2>/dev/null | tr -d '\r') || return 1
    expect_answers "$printed" "free" '!ok,1' '!ok,2' '!ok,3' || return 1
    expect_presses "$pins" 7 1 "200:200" "free: the wind released" || return 1
    expect_presses "$pins" 5 1 "" "free: no stop after" || return 1
    expect_presses "$pins" 13 1 "200:200" "free: the LED" || return 1

    # A fast wind (10000 events a second) with the program driving: keys,
    # beats every 250 ms and free among its counts; every command answered,
    # listen takes the answers as answers (no line skipped) and ends at the
    # wind's last count.
    native_cli || return 1
    sends=()
    send_command 300 '!1,deck,100,0,0'
    send_command 400 '!2,play'
    local n=3
    for beat in 650 900 1150 1400 1650 1900 2150 2400; do
        send_command "$beat" "!$n,beat"
        n=$((n + 1))
    done
    send_command 2500 "!$n,free"
    local rows summary
    rows=$("${board[@]}" --every 100 "${sends[@]}" "$elf" +20000 -7000 2>/dev/null |
        tee "$out/commanded-wind.txt" | build/test/cli/reelwise-cli --csv listen - 2>"$out/commanded-summary.txt") ||
        return 1
    summary=$(cat "$out/commanded-summary.txt") || return 1
    local answered
    answered=$(grep -c '^!ok,' "$out/commanded-wind.txt") || return 1
    if [ "$(tail -n 1 <<<"$rows" | cut -d, -f2,3)" != "13000,13000" ] || [ "$answered" != "$n" ] ||
        [[ "$summary" != *" 0 lines skipped" ]]; then
        echo "listen after a fast wind of 20000 on and 7000 back with $n commands: $(tail -n 1 <<<"$rows");" \
            "$answered answered; $summary" >&2
        return 1
    fi
    command_figures="every key pressed for the deck's press at either polarity (150 ms: $momentary), or held; fwd,80 stopped after $timed ms; bad lines unanswered and undone; a repeat answered, not redone; the halt $halt ms after the last beat; free ends the watch; a fast wind's last count 13000 with its $n commands answered"
}

# The whole chain: reelwise-cli drive, through a pseudo-terminal, to the
# firmware on a simulated board whose key outputs work a simulated deck's
# transport, whose motion turns the board's sensors (roller-simulation
# --pty, at the wall clock's pace). chain_drive NAME PORT PROGRAM...: a
# fresh deck, PROGRAM... run as `PROGRAM... drive PORT ...` (PORT the
# link, or the COM port Wine maps to it): 2000 events on, then 700 back
# from there, each landed within an event, status 0; then a drive killed
# mid-wind (SIGKILL, no stop sent): the board's heartbeat presses stop
# within a second and a quarter (a second of silence after the last beat,
# which goes every 250 ms), and the tape comes to a stand. Adds its figures
# to chain_figures.
chain_drive() {
    local name=$1 port=$2
    shift 2
    local out=$PWD/build/firmware transport="$PWD/build/firmware/transport-$name.txt"
    local link=$out/deck-port log="$PWD/build/firmware/drive-$name.txt" deck target landing figures=""
    rm -f "$transport" || return 1
    "$out/roller-simulation" --pty "$link" --seconds 600 --transport "$transport" \
        "$out/uno/quadrature-counter.elf" 2>"$out/deck-$name.err" &
    deck=$!
    # Waited for, so that its port's link is gone before the next deck's.
    # shellcheck disable=SC2064 # the deck's process is known now
    trap "kill $deck 2>/dev/null; wait $deck 2>/dev/null; trap - RETURN" RETURN
    local waited=0
    while [ ! -L "$link" ] && [ "$waited" -lt 100 ]; do sleep 0.1; waited=$((waited + 1)); done
    [ -L "$link" ] || { echo "$name: the simulated deck made no port" >&2; return 1; }
    for target in 2000 -700; do
        if ! timeout 120 "$@" drive "$port" --to-count "$target" 2>"$log"; then
            echo "$name: drive $port --to-count $target failed:" >&2
            tail -n 5 "$log" >&2
            return 1
        fi
        landing=$(grep -E "^landed (on the target|1 event \()" "$log") || {
            echo "$name: drive --to-count $target did not land within an event:" >&2
            tail -n 5 "$log" >&2
            return 1
        }
        # "landed on the target, in 12.5 s after 2 approaches" -> "+2000: 0 off, 12.5 s";
        # "landed 1 event (6 mm) past the target, in ..." -> "1 off".
        local off=0 took
        [[ "$landing" == "landed on the target"* ]] || off=1
        took=$(grep -oE " in [0-9.]+ s" <<<"$landing" | tr -dc '0-9.') || return 1
        figures+="$(printf "%+d" "$target"): $off off, $took s; "
    done
    # A wind killed midway: the deck's own changes, wall-clock timed.
    local before killed stop standing
    before=$(wc -l <"$transport") || return 1
    # (Run as it is: a `timeout` between would take the kill in its place.)
    "$@" drive "$port" --to-count 5000 2>/dev/null &
    local drive=$!
    waited=0
    while ! tail -n +"$((before + 1))" "$transport" | grep -q " forward " && [ "$waited" -lt 300 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    killed=$(date +%s.%N) || return 1
    kill -KILL "$drive" 2>/dev/null
    wait "$drive" 2>/dev/null
    waited=0
    while ! tail -n +"$((before + 1))" "$transport" | grep -q " standing " && [ "$waited" -lt 50 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    stop=$(tail -n +"$((before + 1))" "$transport" | awk '$3 == "stop" { print $2; exit }') || return 1
    standing=$(tail -n +"$((before + 1))" "$transport" | awk '$3 == "standing" { print $2; exit }') || return 1
    if [ -z "$stop" ] || [ -z "$standing" ] ||
        ! awk -v k="$killed" -v s="$stop" 'BEGIN { exit !(s - k > 0 && s - k <= 1.25) }'; then
        echo "$name: a drive killed mid-wind at $killed; the deck's changes after it:" >&2
        tail -n +"$((before + 1))" "$transport" >&2
        return 1
    fi
    figures+="killed mid-wind: stop after $(awk -v k="$killed" -v s="$stop" 'BEGIN { printf "%.2f", s - k }') s, standing after $(awk -v k="$killed" -v s="$standing" 'BEGIN { printf "%.2f", s - k }') s"
    chain_figures+="$name ($figures) "
}

# The chain from each build there is: the native program, the arm64 one
# under qemu, the Windows one under Wine with the pseudo-terminal as COM7.
# The windows and aarch64 presets run before this one; alone, it says what
# it left out.
firmware_chain() {
    chain_figures=""
    chain_drive linux "$PWD/build/firmware/deck-port" build/test/cli/reelwise-cli || return 1
    if [ -x build/aarch64/cli/reelwise-cli ]; then
        local root=/usr/aarch64-linux-gnu
        [ ! -e /lib/ld-linux-aarch64.so.1 ] || root=/
        chain_drive arm64 "$PWD/build/firmware/deck-port" /usr/bin/qemu-aarch64 -L "$root" \
            build/aarch64/cli/reelwise-cli || return 1
    else
        chain_figures+="(arm64 left out: no build/aarch64, the aarch64 preset not run) "
    fi
    if [ -f build/windows/cli/reelwise-cli.exe ]; then
        # The windows preset's own Windows, made here where there is none
        # yet (a build made without this script's run of its tests).
        export WINEPREFIX="$PWD/build/windows/wine" WINEDEBUG=-all
        /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1 || true
        /usr/lib/wine/wine64 reg add 'HKLM\Software\Wine\Ports' /v COM7 /t REG_SZ \
            /d "$PWD/build/firmware/deck-port" /f >/dev/null 2>&1 || return 1
        # The server reads the ports as it starts.
        /usr/lib/wine/wineserver -k 2>/dev/null || true
        chain_drive windows COM7 /usr/lib/wine/wine64 build/windows/cli/reelwise-cli.exe || return 1
    else
        chain_figures+="(Windows left out: no build/windows, the windows preset not run)"
    fi
}

# The example firmware, built as a user builds it, on a simulated board: a
# roller turned slowly gives every count with its edge's time, then the
# tape stands (a note); a
# fast wind (10000 events a second) leaves lines out but never the last
# count, and reelwise-cli listen counts every event of it; a reel sensor's
# pulses come with the count at each. Then its commands: their reading on
# the host, and the keys they press on the simulated board
# (firmware_commands).
firmware() {
    local out="$PWD/build/firmware"
    mkdir -p "$out" || return 1
    make -C examples/quadrature-counter OBJDIR="$out/uno" >"$out/make.log" 2>&1 || { cat "$out/make.log"; return 1; }
    # (The makefile refuses a program too large for the board.)
    avr-size -C --mcu=atmega328p "$out/uno/quadrature-counter.elf" | grep -E "^(Program|Data):" || return 1
    # shellcheck disable=SC2046 # pkg-config's words are separate flags
    g++ -std=c++20 -O2 -Wall -Wextra -Werror examples/quadrature-counter/simulation/roller-simulation.cpp \
        $(pkg-config --cflags --libs simavr) -o "$out/roller-simulation" || return 1
    # The commands' reading, the header the board builds, on the host.
    g++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Werror \
        examples/quadrature-counter/tests/RemoteCommandsTest.cpp -lgtest -lgtest_main -pthread \
        -o "$out/remote-commands-test" || return 1
    timeout 60 "$out/remote-commands-test" --gtest_brief=1 || return 1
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
    local command_figures chain_figures
    firmware_commands "$out" "$elf" || return 1
    firmware_chain || return 1
    echo "the firmware on a simulated Uno: every count of a slow turn, timed to its edge; a fast wind's last count, 13000; $summary; a reel's every pulse with its count, 21 turns measured, no slip"
    echo "its commands: $command_figures"
    echo "drive -> the firmware -> a simulated deck -> the roller, to +2000 then -700 (off, time), a drive killed: $chain_figures"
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
        # The windows preset's pkg-config looks in RtMidi's folder alone.
        REELWISE_RTMIDI_WINDOWS=$(scripts/rtmidi-windows.sh | tail -n 1)
        export REELWISE_QT_WINDOWS REELWISE_RTMIDI_WINDOWS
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

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Reelwise developers
# Starts the guide's commands of "Trying it without a board" (docs/sensor.md)
# as a user types them, in an X server of their own: scripts/run.sh opens the window
# on a port that is not there yet, the user opens the Tape window (Ctrl+T)
# and sets a mark (Ctrl+M), scripts/simulate.sh then plays its tape into
# that port, and the window counts every event of it; the tape's position
# and the mark are kept with the settings. The tape is 5
# seconds long rather than the guide's ten minutes; everything else is the
# guide's text. The commands are looked for in the README and every page of
# docs/, so that a block keeps its test wherever the guide moves it. The settings file of build/release is put back as it was.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" != --inside ]; then
    scripts/deps.sh xvfb xauth xdotool
    exec xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" "$0" --inside
fi

# The commands, from the page's block that holds them.
pages=(README.md docs/*.md)
guide_line() {
    local found
    found=$(grep -h -m 1 "^$1" "${pages[@]}" | head -n 1)
    if [ -z "$found" ]; then
        echo "no page of the guide has a line '$1...'" >&2
        exit 1
    fi
    printf '%s\n' "$found"
}
run_line=$(guide_line "scripts/run.sh --sensor ")
simulate_line=$(guide_line "scripts/simulate.sh ")
port=${run_line#scripts/run.sh --sensor }
if [[ "$simulate_line" != *"--pty $port"* ]]; then
    echo "the guide's two commands name different ports: $run_line / $simulate_line" >&2
    exit 1
fi
simulate_line=${simulate_line/--seconds 600/--seconds 5}

settings=build/release/app/reelwise.ini
kept=""
if [ -e "$settings" ]; then
    kept=$(mktemp)
    cp -p "$settings" "$kept"
fi
window=""
restore() {
    if [ -n "$window" ]; then
        kill "$window" 2>/dev/null || true
        wait "$window" 2>/dev/null || true
    fi
    rm -f "$settings"
    if [ -n "$kept" ]; then
        mv "$kept" "$settings"
    fi
}
trap restore EXIT
rm -f "$settings"

# Waits up to $1 seconds for a window whose caption matches the pattern $2.
wait_for_caption() {
    if ! timeout "$1" xdotool search --sync --name "^$2\$" >/dev/null; then
        echo "no window captioned '$2'" >&2
        exit 1
    fi
}

echo "== $run_line"
eval "$run_line &"
window=$!
wait_for_caption 1800 "Reelwise - $port: no such port.*"  # after the first build
# The user's hands: a click into a window gives it the keys.
press_in() {
    local id
    id=$(xdotool search --name "^$1\$" | head -n 1) || return 1
    xdotool mousemove --window "$id" 3 3 click 1 key "$2"
}
echo "== Ctrl+T in the window, Ctrl+M in the Tape window"
press_in "Reelwise - $port: no such port.*" ctrl+t
wait_for_caption 60 "Tape"
press_in "Tape" ctrl+m
echo "== $simulate_line"
eval "$simulate_line"
# The window has read the tape's last line once the port has gone.
wait_for_caption 120 "Reelwise - $port \\(unplugged\\)"
kill -TERM "$window"
wait "$window"
window=""

expected=$(build/release/cli/reelwise-cli simulate --speed 19.05 --seconds 5 --fast | tail -n 1 | tr -d '\r')
found=$(tr -d '\r' <"$settings")
for line in "Events=$expected" "Speed=19050" "[Sensor]" "Port=$port" "[Tape]" "Position=$expected" "Mark1=0,Mark 1"; do
    if ! grep -Fx -- "$line" <<<"$found" >/dev/null; then
        echo "$settings lacks $line:" >&2
        echo "$found" >&2
        exit 1
    fi
done
echo "The guide's commands counted the simulated tape's $expected events, the Tape window's mark kept at 0"

# The guide's cueing, as typed: the real simulate piped into the real
# listen, the programs found on the PATH as an installed copy's are.
cue_line=$(guide_line 'reelwise-cli simulate --fast --thickness 35 --do "play 300, stop, back 5, play 120"')
echo "== $cue_line"
cued=$(PATH="$PWD/build/release/cli:$PATH" bash -o pipefail -c "$cue_line" 2>&1)
if ! grep -q "^the tape that remains: +[0-9]* m +-[0-9]* m" <<<"$cued" || ! grep -qx "slips: none" <<<"$cued"; then
    echo "the guide's cueing did not end with the tape that remains and no slip:" >&2
    echo "$cued" >&2
    exit 1
fi
echo "The guide's cueing: $cued"

# The guide's drive, as typed: the simulated deck in the background, the
# real drive to 30 m on, the deck ended; the landing within an event.
# sed -s takes each page on its own, so that a range cannot run on from
# one page into the next.
drive_block=$(sed -s -n '/^reelwise-cli simulate --deck light --pty /,/^kill %1$/p' "${pages[@]}")
if [ "$(wc -l <<<"$drive_block")" != 3 ]; then
    echo "the guide has no drive block of three lines:" >&2
    echo "$drive_block" >&2
    exit 1
fi
echo "== $drive_block"
driven=$(PATH="$PWD/build/release/cli:$PATH" bash -c "set -e; $drive_block" 2>&1) || {
    echo "the guide's drive failed:" >&2
    echo "$driven" >&2
    exit 1
}
landing=$(grep "^landed " <<<"$driven") || true
if [[ "$landing" != "landed on the target"* && "$landing" != "landed 1 event ("* ]]; then
    echo "the guide's drive did not land within an event:" >&2
    echo "$driven" >&2
    exit 1
fi
echo "The guide's drive: $landing"

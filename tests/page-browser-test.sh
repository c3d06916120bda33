#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Reelwise developers
# The phone page in a real browser: headless Chromium, a phone's window
# (390 x 844), opens the page that page_browser_host serves and must show
# the deck's figures; its "#selftest" presses Return to zero once the first
# state came, and the host must receive the order and the page show the
# deck's answer. A wrong token must show the 403 and nothing of the deck.
# Exits 77 (skipped) where no Chromium is installed.
#   page-browser-test.sh <page_browser_host>
set -euo pipefail

host_program=$1
browser=""
for name in chromium chromium-browser google-chrome; do
    if command -v "$name" >/dev/null; then
        browser=$name
        break
    fi
done
if [ -z "$browser" ]; then
    echo "SKIPPED: no Chromium installed (apt-get install chromium) to open the page in"
    exit 77
fi

work=$(mktemp -d)
host_pid=""
cleanup() {
    if [ -n "$host_pid" ]; then
        kill "$host_pid" 2>/dev/null || true
        wait "$host_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

"$host_program" 150 >"$work/host.out" 2>&1 &
host_pid=$!
# The address is the host's first line.
for _ in $(seq 1 200); do
    if [ -s "$work/host.out" ] && head -1 "$work/host.out" | grep -q '^http://'; then
        break
    fi
    if ! kill -0 "$host_pid" 2>/dev/null; then
        echo "FAIL: the host ended: $(cat "$work/host.out")"
        exit 1
    fi
    sleep 0.1
done
address=$(head -1 "$work/host.out")
if [[ "$address" != http://127.0.0.1:*/\?token=* ]]; then
    echo "FAIL: no address from the host: $(cat "$work/host.out")"
    exit 1
fi

# Root has no sandbox for Chromium's renderers; a profile of its own keeps
# the user's out of it. The virtual time lets the page's socket bring the
# state and the order go out before the DOM is written.
open_page() {
    timeout 90 "$browser" --headless=new --no-sandbox --disable-gpu --no-first-run --user-data-dir="$work/profile" \
        --window-size=390,844 --virtual-time-budget=5000 --dump-dom "$1" 2>>"$work/browser.err"
}

# The page's socket runs on the wall clock, not the browser's virtual one:
# on a busy machine the DOM may be written before the state came. The page
# is opened again, a few times at most, until it holds what it waits for.
open_until() {  # url, file, what it waits for
    for _ in 1 2 3 4 5; do
        open_page "$1" >"$2" || true
        grep -qF -- "$3" "$2" && return 0
    done
    return 0  # the checks below say what is missing
}

failures=0
expect() {  # what the DOM must hold, and why
    if ! grep -qF -- "$2" "$1"; then
        echo "FAIL: $3: no '$2' in the page"
        failures=$((failures + 1))
    fi
}
refuse() {
    if grep -qF -- "$2" "$1"; then
        echo "FAIL: $3: '$2' in the page"
        failures=$((failures + 1))
    fi
}

open_until "$address#selftest" "$work/page.html" 'data-selftest="zero sent"'
expect "$work/page.html" '<div id="link">live</div>' "the socket opened"
expect "$work/page.html" '<div id="display"> 0.00.20</div>' "the counter's digits as the main window shows them"
expect "$work/page.html" '<div id="state">idle</div>' "the locator's state"
expect "$work/page.html" '<td>Chorus</td><td class="n">-1.905 m</td><td class="n">-0:00:10.0</td>' "the mark, its distance and time"
expect "$work/page.html" 'data-selftest="zero sent"' "the page pressed Return to zero"
for _ in $(seq 1 100); do
    grep -qx "order zero" "$work/host.out" && break
    sleep 0.1
done
if ! grep -qx "order zero" "$work/host.out"; then
    echo "FAIL: the host received no 'zero' order: $(cat "$work/host.out")"
    failures=$((failures + 1))
fi
# The deck's answer to the order (it has no board here) reaches a page that
# opens now; the first page may have been written out before it came.
open_until "$address" "$work/again.html" "No board to drive the deck"
expect "$work/again.html" "No board to drive the deck" "the deck's answer to the order, on the page"

wrong=${address%token=*}token=wrong
open_until "$wrong" "$work/wrong.html" "403 Forbidden"
expect "$work/wrong.html" "403 Forbidden" "a wrong token is refused"
refuse "$work/wrong.html" "display" "a wrong token shows nothing of the page"
refuse "$work/wrong.html" "Chorus" "a wrong token shows nothing of the deck"

if [ "$failures" -ne 0 ]; then
    echo "--- the page as the browser had it:"
    cat "$work/page.html"
    echo "--- the browser said:"
    tail -20 "$work/browser.err"
    exit 1
fi
echo "The page showed the deck's figures in $browser and sent its order."

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Reelwise developers
# Runs a MIDI test program against a JACK server of its own: jackd on its
# dummy driver (no sound card), under a name no other run shares, which
# the program's clients find through JACK_DEFAULT_SERVER; the server is
# stopped at the end, however the test ended. Without jackd the test is
# skipped (exit 77), and says so.
#   midi-jack-test.sh <test program> [its arguments]
set -euo pipefail

program=$1
shift
if ! command -v jackd >/dev/null || ! command -v jack_wait >/dev/null; then
    echo "Skipped: jackd is not installed (scripts/deps.sh installs jackd2)."
    exit 77
fi
export JACK_DEFAULT_SERVER="reelwise-test-$$-$RANDOM"
log=$(mktemp)
# Not real-time: the test runs as any user, root or not, on a busy machine.
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$log" 2>&1 &
server=$!
stop_server() {
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    rm -f "$log"
}
trap stop_server EXIT
if ! timeout 60 jack_wait -w -s "$JACK_DEFAULT_SERVER" >/dev/null; then
    echo "The JACK server did not start:"
    cat "$log"
    exit 1
fi
"$program" "$@"

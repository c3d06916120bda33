#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Reelwise developers
# scripts/binary-cache.sh with a small archive of its own: a matching one is
# unpacked into place; a corrupt one, one with a wrong digest, one that
# holds more than its folder, and none at all leave the caller to build.
set -euo pipefail
script="$(cd "$(dirname "$0")/.." && pwd)/scripts/binary-cache.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=dep-1.0+dfsg-1-gcc-abc123  # "+" and "." as in a Debian version
failures=0
check() {  # what, expected status, then the command
    local what=$1 expected=$2 status=0
    shift 2
    "$@" 2>"$work/said" || status=$?
    if [ "$status" != "$expected" ]; then
        echo "FAIL: $what: status $status, not $expected; it said: $(cat "$work/said")"
        failures=$((failures + 1))
    else
        echo "ok: $what: $(cat "$work/said")"
    fi
}
pack() {  # the archive from the folder $work/src/$name
    tar -cJf "$work/archives/$name.tar.xz" -C "$work/src" "$@"
    (cd "$work/archives" && sha256sum "$name.tar.xz" >"$name.tar.xz.sha256")
}

mkdir -p "$work/src/$name/lib" "$work/archives" "$work/evil"
echo built >"$work/src/$name/lib/libdep.a"
touch "$work/src/$name/.complete"
pack "$name"
export REELWISE_BINARY_CACHE="$work/archives"

check "a matching archive" 0 "$script" "$work/cache/$name"
[ "$(cat "$work/cache/$name/lib/libdep.a")" = built ] || { echo "FAIL: not unpacked"; failures=$((failures + 1)); }
[ -z "$(find "$work/cache" -name '.unpack-*')" ] || { echo "FAIL: its work folder stayed"; failures=$((failures + 1)); }

rm -rf "$work/cache"
printf 'x' | dd of="$work/archives/$name.tar.xz" bs=1 seek=100 conv=notrunc 2>/dev/null
check "a corrupt archive" 1 "$script" "$work/cache/$name"
[ ! -e "$work/cache/$name" ] || { echo "FAIL: a corrupt archive was unpacked"; failures=$((failures + 1)); }

pack "$name"
echo "0000000000000000000000000000000000000000000000000000000000000000  $name.tar.xz" \
    >"$work/archives/$name.tar.xz.sha256"
check "a wrong digest" 1 "$script" "$work/cache/$name"

mkdir -p "$work/src/other" "$work/src/dep-1.0dfsg-1-gcc-abc123"
pack "$name" other
check "an archive with more than its folder" 1 "$script" "$work/cache/$name"
pack "$name" dep-1.0dfsg-1-gcc-abc123  # a name that a pattern of the name would take
check "an archive with a folder of a name alike" 1 "$script" "$work/cache/$name"

rm -f "$work/archives/"*
check "no archive" 1 "$script" "$work/cache/$name"
REELWISE_BINARY_CACHE='' check "no folder of archives" 1 "$script" "$work/cache/$name"
[ ! -e "$work/cache/$name" ] || { echo "FAIL: something was unpacked"; failures=$((failures + 1)); }

echo "$((7 - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]

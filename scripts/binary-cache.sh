#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Reelwise developers
# Takes a dependency that a script of ours builds into a cache folder from a
# folder of archives instead, as a binary cache does: the archive named as
# the cache folder (NAME.tar.xz, beside it NAME.tar.xz.sha256) is unpacked
# into place when its SHA-256 checks. The archives' folder is
# $REELWISE_BINARY_CACHE; without it, or with no such archive, or with one
# whose digest does not check, nothing is unpacked and the caller builds.
#
#   scripts/binary-cache.sh CACHE_FOLDER
#   -> 0: CACHE_FOLDER is there, complete (it holds .complete)
#      1: not taken; the reason on standard error
set -euo pipefail

target=${1:?usage: scripts/binary-cache.sh CACHE_FOLDER}
name=$(basename "$target")
archives=${REELWISE_BINARY_CACHE:-}
say() { echo "binary cache: $*" >&2; }

if [ -z "$archives" ]; then
    exit 1
fi
archive="$archives/$name.tar.xz"
if [ ! -f "$archive" ] || [ ! -f "$archive.sha256" ]; then
    say "no $name.tar.xz with its .sha256 in $archives: building from source"
    exit 1
fi
expected=$(cut -d' ' -f1 "$archive.sha256")
actual=$(sha256sum "$archive" | cut -d' ' -f1)
if [ "$expected" != "$actual" ]; then
    say "$archive does not match its digest ($actual, not $expected): building from source"
    exit 1
fi
# Every member must lie inside the one folder the archive is named for
# (compared as text: the name holds "+" and ".").
if ! listing=$(tar -tJf "$archive"); then
    say "$archive cannot be read: building from source"
    exit 1
fi
while IFS= read -r member; do
    case "$member" in
    "$name" | "$name"/*) ;;
    *) outside=$member ;;
    esac
    case "/$member/" in
    */../*) outside=$member ;;
    esac
done <<<"$listing"
if [ -n "${outside:-}" ]; then
    say "$archive holds more than the folder $name ($outside): building from source"
    exit 1
fi
parent=$(dirname "$target")
mkdir -p "$parent"
work=$(mktemp -d "$parent/.unpack-XXXXXX")
trap 'rm -rf "$work"' EXIT
if ! tar -xJf "$archive" -C "$work" --no-same-owner || [ ! -f "$work/$name/.complete" ]; then
    say "$archive did not unpack to a complete $name: building from source"
    exit 1
fi
rm -rf "$target"
mv "$work/$name" "$target"
say "unpacked $name from $archive (digest checked)"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Reelwise developers
# Renders the application icon from its drawings to the PNG sizes that the
# program carries (app/icons): the small sizes from reelwise-small.svg, drawn
# for them, the others from reelwise.svg. Run it after changing either.
set -euo pipefail
cd "$(dirname "$0")/../app/icons"

if ! command -v rsvg-convert >/dev/null; then
    sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get install -y -q --no-install-recommends librsvg2-bin
fi
for size in 16 24; do
    rsvg-convert -w "$size" -h "$size" reelwise-small.svg -o "reelwise-$size.png"
done
for size in 32 48; do
    rsvg-convert -w "$size" -h "$size" reelwise.svg -o "reelwise-$size.png"
done

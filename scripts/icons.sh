#!/usr/bin/env bash
# Renders the application icon from its drawing to the PNG sizes that the
# program carries (app/icons). Run it after changing reelwise.svg.
set -euo pipefail
cd "$(dirname "$0")/../app/icons"

if ! command -v rsvg-convert >/dev/null; then
    sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get install -y -q --no-install-recommends librsvg2-bin
fi
for size in 16 24 32 48; do
    rsvg-convert -w "$size" -h "$size" reelwise.svg -o "reelwise-$size.png"
done

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Reelwise developers
# The manual pages as the build makes them (the versions and dates filled
# in), formatted as man and lintian format them: any warning of groff or
# man fails, as lintian reports each one of a package's pages. Each page is
# also checked for the sections a reader looks for. First the check is
# shown a broken page, which it must find broken, so that a check that no
# longer sees anything cannot pass.
#
#   tests/manual-pages-test.sh PAGE...      (a page.1 or an installed page.1.gz)
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints every warning of groff and man about the page $1 (as installed,
# gzipped, or not); nothing when it formats cleanly. man's are lintian's
# own command line.
warnings_of() {
    local plain=$1
    if [[ "$1" == *.gz ]]; then
        plain=$work/${1##*/}
        plain=${plain%.gz}
        gzip -dc "$1" >"$plain"
    fi
    # The warnings (standard error) are the answer; the page itself is not.
    { groff -man -ww -z "$plain" >/dev/null; } 2>&1 || echo "groff failed on $1"
    { LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$1" >/dev/null; } 2>&1 ||
        echo "man failed on $1"
}

# A page with an unknown macro and an unknown character.
printf '.TH BROKEN 1\n.SH NAME\nbroken \\- a page with faults\n.XY where\nA \\(zz b\n' >"$work/broken.1"
said=$(warnings_of "$work/broken.1")
if ! grep -q "macro 'XY' not defined" <<<"$said" || ! grep -q "special character 'zz'" <<<"$said"; then
    echo "FAIL: the check did not see the broken page's faults; it said:" >&2
    echo "$said" >&2
    exit 1
fi
echo "ok: the check sees a broken page's faults"

if [ $# -eq 0 ]; then
    echo "FAIL: no page to check" >&2
    exit 1
fi
failures=0
for page in "$@"; do
    said=$(warnings_of "$page")
    if [ -n "$said" ]; then
        echo "FAIL: $page:" >&2
        head -n 20 <<<"$said" >&2
        failures=$((failures + 1))
        continue
    fi
    # The version and the date are filled in by the build, and a reader
    # finds what each section promises.
    text=$(gzip -dcf "$page")
    if grep -q '@[A-Z_]*@' <<<"$text"; then
        echo "FAIL: $page keeps a placeholder: $(grep -o '@[A-Z_]*@' <<<"$text" | head -n 1)" >&2
        failures=$((failures + 1))
        continue
    fi
    missing=0
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" "SEE ALSO"; do
        if ! grep -qx "\\.SH \"\\?$section\"\\?" <<<"$text"; then
            echo "FAIL: $page has no section $section" >&2
            missing=1
        fi
    done
    if [ "$missing" = 1 ]; then
        failures=$((failures + 1))
    else
        echo "ok: $page"
    fi
done
exit $((failures > 0))

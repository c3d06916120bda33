#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Reelwise developers
# Every relative link of the README and the guide's pages leads somewhere:
# the file or folder it names is there, and the heading its "#anchor" names
# is on that page (as the forge that shows the pages makes a heading's
# anchor). Links to the web are not followed. Links inside code blocks and
# code spans are text, not links. First the check is run on a small tree of
# pages with known faults (tests/doc-links/), whose faults it must list
# exactly, so that a check that no longer sees anything cannot pass.
#
#   tests/doc-links-test.sh SOURCE_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=${1:?the source folder}

# The anchors of the page $1's headings, one a line: the heading's text
# lower-cased, without its markup and punctuation, blanks made hyphens; a
# heading met again gets -1, -2, ... as the forge numbers them.
anchors_of() {
    LC_ALL=C awk '
        /^```/ { fenced = !fenced; next }
        fenced || !/^#+ / { next }
        {
            text = $0
            sub(/^#+ +/, "", text)
            sub(/ +#+ *$/, "", text)
            text = tolower(text)
            gsub(/[^a-z0-9 _-]/, "", text)
            gsub(/ /, "-", text)
            anchor = text
            if (seen[text]++)
                anchor = text "-" (seen[text] - 1)
            print anchor
        }' "$1"
}

# The links of the page $1 outside code, as "LINE TARGET" lines; a target
# with a title after it ("file.md "Title"") is its first word.
links_of() {
    LC_ALL=C awk '
        /^```/ { fenced = !fenced; next }
        fenced { next }
        {
            line = $0
            gsub(/`[^`]*`/, "", line)
            while (match(line, /\]\([^)]*\)/)) {
                target = substr(line, RSTART + 2, RLENGTH - 3)
                sub(/ .*/, "", target)
                print NR " " target
                line = substr(line, RSTART + RLENGTH)
            }
        }' "$1"
}

# Lists each broken link of the README and docs/*.md under the folder $1
# as "page:line: reason", the pages named from $1; fails when there is one.
check_links() {
    local root=$1 page target file anchor line broken=0
    local pages=()
    [ -f "$root/README.md" ] && pages+=(README.md)
    for page in "$root"/docs/*.md; do
        [ -f "$page" ] && pages+=("docs/${page##*/}")
    done
    if [ ${#pages[@]} -eq 0 ]; then
        echo "no page under $root"
        return 1
    fi
    for page in "${pages[@]}"; do
        while read -r line target; do
            case $target in
                http://* | https://* | mailto:*) continue ;;
            esac
            file=${target%%#*}
            anchor=""
            [[ "$target" == *"#"* ]] && anchor=${target#*#}
            if [ -z "$file" ]; then
                file=$page
            elif [[ "$page" == */* ]]; then
                file=${page%/*}/$file
            fi
            if [ ! -e "$root/$file" ]; then
                echo "$page:$line: no file $target"
                broken=1
                continue
            fi
            if [ -n "$anchor" ] && ! anchors_of "$root/$file" | grep -qxF -- "$anchor"; then
                echo "$page:$line: no heading #$anchor in $file"
                broken=1
            fi
        done < <(links_of "$root/$page")
    done
    return $broken
}

expected="README.md:5: no file docs/gone.md
README.md:7: no heading #no-such-heading in docs/page.md
docs/page.md:10: no heading #the-first-2 in docs/page.md
docs/page.md:10: no file ../missing/"
said=$(check_links "$here/doc-links") && status=0 || status=$?
if [ "$status" != 1 ] || [ "$said" != "$expected" ]; then
    echo "FAIL: the check on tests/doc-links gave status $status and said:" >&2
    echo "$said" >&2
    echo "where it should have said:" >&2
    echo "$expected" >&2
    exit 1
fi
echo "ok: the check finds each broken link of tests/doc-links, and no other"

if ! said=$(check_links "$source_dir"); then
    echo "FAIL: broken links:" >&2
    echo "$said" >&2
    exit 1
fi
echo "ok: every relative link of the README and docs/*.md leads somewhere"

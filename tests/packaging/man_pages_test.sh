#!/usr/bin/env bash
# The man pages made from docs/: each renders without a warning and names where the documents
# are installed, and kestrome-convert(1) describes every option that kestrome-convert --help
# lists.
#   man_pages_test.sh MAN_DIR KESTROME_CONVERT
set -uo pipefail
man_dir=$1 convert=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[ -f "$man_dir/kestrome-convert.1" ] || fail "no kestrome-convert.1 in $man_dir"
for page in "$man_dir"/*.1; do
    warnings=$(groff -t -man -Tutf8 -ww -z "$page" 2>&1)
    [ -z "$warnings" ] || fail "$(basename "$page") renders with warnings:
$warnings"
    gzip -dc "$page.gz" | cmp -s - "$page" || fail "$(basename "$page").gz is not $(basename "$page")"
    # Someone who installed the package finds the documents the page links to.
    rendered=$(groff -t -man -Tutf8 "$page" 2>/dev/null | sed 's/\x1b\[[0-9;]*m//g; s/.\x08//g')
    grep -q '/usr/share/doc/kestrome/' <<<"$rendered" ||
        fail "$(basename "$page") does not say the documents are in /usr/share/doc/kestrome/"
done

text=$(groff -t -man -Tutf8 "$man_dir/kestrome-convert.1" 2>/dev/null | sed 's/\x1b\[[0-9;]*m//g; s/.\x08//g')
for option in $("$convert" --help | grep -oE -- '(^|[^[:alnum:]-])--[[:alpha:]][[:alnum:]-]*' |
                grep -oE -- '--.*' | sort -u); do
    grep -qe "$option" <<<"$text" ||
        fail "kestrome-convert --help lists $option, which docs/kestrome-convert.md does not describe"
done

[ "$failures" -eq 0 ] && echo "man pages: all render and describe every option"
exit $((failures > 0))

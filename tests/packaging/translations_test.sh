#!/usr/bin/env bash
# The English translation is complete: every text the window's sources put through tr() has a
# translation in translations/kestrome_en.ts, and the file holds none the sources no longer have.
#   translations_test.sh LUPDATE SOURCE_DIR
# lupdate updates a copy of the file from the sources; a new text comes in as unfinished, a
# removed one stays as vanished (or obsolete).
set -euo pipefail
lupdate=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$source/translations/kestrome_en.ts" "$work/kestrome_en.ts"
"$lupdate" -source-language zh_TW -target-language en -locations none -I "$source/src" \
    "$source/src/app" "$source/src/pages" -ts "$work/kestrome_en.ts" >"$work/lupdate.log" 2>&1 ||
    { cat "$work/lupdate.log"; exit 1; }
failures=0
if grep -n -E 'type="(unfinished|vanished|obsolete)"' "$work/kestrome_en.ts"; then
    echo "FAIL: kestrome_en.ts lacks translations for the texts above (or keeps removed ones);"
    echo "      run: cmake --build build --target update_translations, then translate them"
    failures=1
fi
# An empty translation would show nothing at all.
if grep -n -E '<(translation|numerusform)></(translation|numerusform)>' "$work/kestrome_en.ts"; then
    echo "FAIL: empty translations above"
    failures=1
fi
[ "$failures" -eq 0 ] && echo "kestrome_en.ts: $(grep -c '<source>' "$work/kestrome_en.ts") texts, all translated"
exit "$failures"

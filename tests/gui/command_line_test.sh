#!/usr/bin/env bash
# The window's command line: --help and --version (and their short forms) print and exit 0
# without opening the window, with or without a display, beside Qt's own window options; --lang
# takes zh_TW or en and refuses any other word.
#   command_line_test.sh KESTROME VERSION
# A window opened by mistake would wait for its user: `timeout` ends it, and the case fails.
set -uo pipefail
kestrome=$1 version=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# name | display (offscreen or none) | arguments | text expected in standard output
cases=(
    "version|offscreen|--version|kestrome $version"
    "short version|offscreen|-v|kestrome $version"
    "version without a display|none|--version|kestrome $version"
    "version after a Qt option|none|-platform offscreen --version|kestrome $version"
    "help|offscreen|--help|--version"
    "short help|offscreen|-h|--help"
    "help naming Qt's window options|offscreen|--help-all|-platform offscreen"
    "help without a display|none|--help|kestrome-convert"
    "help naming the language option|none|--help|--lang <code>"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r name display args expected <<<"$entry"
    read -ra words <<<"$args"
    if [ "$display" = offscreen ]; then
        out=$(QT_QPA_PLATFORM=offscreen timeout 60 "$kestrome" "${words[@]}" 2>&1)
    else
        out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 60 "$kestrome" \
              "${words[@]}" 2>&1)
    fi
    status=$?
    [ "$status" -eq 0 ] || fail "$name: kestrome $args exits with $status: $out"
    grep -qF -e "$expected" <<<"$out" || fail "$name: kestrome $args does not print '$expected': $out"
done

# The version is the one line asked for.
[ "$(QT_QPA_PLATFORM=offscreen timeout 60 "$kestrome" --version)" = "kestrome $version" ] ||
    fail "kestrome --version prints more than its version"

# --lang knows zh_TW and en; another word ends the program before any window, saying so.
out=$(QT_QPA_PLATFORM=offscreen timeout 60 "$kestrome" --lang fr 2>&1)
status=$?
[ "$status" -eq 2 ] || fail "kestrome --lang fr exits with $status: $out"
grep -qF "zh_TW or en" <<<"$out" || fail "kestrome --lang fr does not name the languages: $out"

[ "$failures" -eq 0 ] && echo "kestrome: --help and --version print and exit"
exit $((failures > 0))

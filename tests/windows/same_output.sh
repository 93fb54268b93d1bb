#!/usr/bin/env bash
# kestrome-convert.exe under Wine against the Linux kestrome-convert: the same bytes on standard
# output and the same exit status, for every point-file fixture (as written by default and with
# 18 digits) and for POINTS generated points (default 200000) in each of the six directions.
# Every stage of the generated points with 18 digits is compared too, and the lines that differ
# are counted and reported without failing: there the last digit can follow the C library's tanl
# and double sine, cosine and arc tangent, which MinGW's and glibc's round differently.
# Usage: same_output.sh LINUX_CONVERT WINDOWS_CONVERT_EXE [POINTS]
set -euo pipefail
linux=$(realpath "$1")
windows=$(realpath "$2")
points=${3:-200000}
data=$(cd "$(dirname "$0")/../data" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Points over Taiwan and its islands (and a little beyond), the same on every run.
awk -v n="$points" 'BEGIN {
    srand(67); for (i = 0; i < n; i++)
        printf "%.9f %.9f %.3f\n", 118.1 + 4.0 * rand(), 21.8 + 4.6 * rand(), 4000 * rand() - 100
}' >"$work/lonlat.txt"
awk -v n="$points" 'BEGIN {
    srand(97); for (i = 0; i < n; i++)
        printf "%.4f %.4f\n", 140000 + 260000 * rand(), 2420000 + 420000 * rand()
}' >"$work/tm2.txt"

failures=0
compare() {  # NAME INPUT ARGS...
    local name=$1 input=$2
    shift 2
    local linuxStatus=0 windowsStatus=0
    "$linux" "$@" <"$input" >"$work/linux.out" 2>/dev/null || linuxStatus=$?
    wine "$windows" "$@" <"$input" >"$work/windows.out" 2>/dev/null || windowsStatus=$?
    if [ "$linuxStatus" != "$windowsStatus" ] || ! cmp -s "$work/linux.out" "$work/windows.out"; then
        echo "DIFFERENT: $name ($*): exit $linuxStatus vs $windowsStatus"
        cmp "$work/linux.out" "$work/windows.out" | head -1 || true
        diff <(head -c 2000000 "$work/linux.out") <(head -c 2000000 "$work/windows.out") | head -6 || true
        failures=$((failures + 1))
    fi
}

report_digits() {  # NAME INPUT ARGS...
    local name=$1 input=$2
    shift 2
    "$linux" "$@" <"$input" >"$work/linux.out" 2>/dev/null || true
    wine "$windows" "$@" <"$input" >"$work/windows.out" 2>/dev/null || true
    local lines differing
    lines=$(wc -l <"$work/linux.out")
    differing=$(awk 'NR == FNR { line[FNR] = $0; next } line[FNR] != $0 { n++ } END { print n + 0 }' \
        "$work/linux.out" "$work/windows.out")
    echo "$name ($*): $differing of $lines lines differ"
}

directions=("wgs84 grs67" "wgs84 twd97" "grs67 wgs84" "grs67 twd97" "twd97 wgs84" "twd97 grs67")
for direction in "${directions[@]}"; do
    read -r from to <<<"$direction"
    if [ "$from" = wgs84 ]; then generated=$work/lonlat.txt; else generated=$work/tm2.txt; fi
    compare "$points points" "$generated" "$from" "$to"
    report_digits "$points points" "$generated" "$from" "$to" --stages -p 18
    for fixture in "$data"/batch/*.txt "$data"/cli/*.txt; do
        compare "$(basename "$fixture")" "$fixture" "$from" "$to"
        compare "$(basename "$fixture")" "$fixture" "$from" "$to" -i lonlat -t lonlat -p 18
    done
done
# Chinese file names, read and written (the wide command line and the wide file interface), and
# an output that replaces an older one.
cp "$data/cli/grs67_tm2.txt" "$work/點位.txt"
echo old >"$work/結果.txt"
"$linux" grs67 twd97 "$work/點位.txt" >"$work/linux.out"
(cd "$work" && wine "$windows" grs67 twd97 點位.txt -o 結果.txt)
if ! cmp -s "$work/linux.out" "$work/結果.txt"; then
    echo "DIFFERENT: a Chinese file name read and written by kestrome-convert.exe"
    failures=$((failures + 1))
fi
if ls -a "$work" | grep -q 'kestrome-'; then
    echo "kestrome-convert.exe left a temporary beside its output"
    failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
    echo "same_output.sh: $failures runs differ"
    exit 1
fi
echo "same_output.sh: the same output in every run"

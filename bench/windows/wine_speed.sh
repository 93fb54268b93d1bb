#!/usr/bin/env bash
# How fast kestrome-convert.exe runs under Wine beside the Linux kestrome-convert: POINTS
# generated points (default 1000000) in each of the six directions at -j 1 and -j 2, then a
# GeoPackage of FEATURES points (default 100000, when ogr2ogr and the Windows layers module are
# there), the two programs alternated, the median of RUNS (default 3) wall times each. Wine's
# start-up alone (--version) is timed too. Reported, not checked; the machine should be otherwise
# idle (the load average is printed first).
# Usage: bench/windows/wine_speed.sh LINUX_CONVERT WINDOWS_CONVERT_EXE [POINTS] [RUNS] [FEATURES]
set -euo pipefail
linux=$(realpath "$1")
windows=$(realpath "$2")
cd "$(dirname "$0")/../.."
points=${3:-1000000}
runs=${4:-3}
features=${5:-100000}
source scripts/windows-env.sh
work=$(mktemp -d)
mkdir -p "$WINEPREFIX"
wineserver -p 60 || true  # one server for every run (it may be running already)
wine wineboot --init </dev/null >/dev/null 2>&1  # the prefix and session, before any timing
trap 'rm -rf "$work"; wineserver -k || true' EXIT
wine "$windows" --version >/dev/null 2>&1 || true

# The same points as tests/windows/same_output.sh draws.
awk -v n="$points" 'BEGIN {
    srand(67); for (i = 0; i < n; i++)
        printf "%.9f %.9f %.3f\n", 118.1 + 4.0 * rand(), 21.8 + 4.6 * rand(), 4000 * rand() - 100
}' >"$work/lonlat.txt"
awk -v n="$points" 'BEGIN {
    srand(97); for (i = 0; i < n; i++)
        printf "%.4f %.4f\n", 140000 + 260000 * rand(), 2420000 + 420000 * rand()
}' >"$work/tm2.txt"

seconds() {  # INPUT COMMAND...: the wall time of one run, in seconds
    local input=$1 start end
    shift
    start=$(date +%s%N)
    "$@" <"$input" >/dev/null 2>&1
    end=$(date +%s%N)
    awk -v ns=$((end - start)) 'BEGIN { printf "%.3f\n", ns / 1e9 }'
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

ratio() { awk -v w="$1" -v l="$2" 'BEGIN { printf "%.2f", w / l }'; }

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); $points points, median of $runs"
startup=()
for _ in $(seq "$runs"); do startup+=("$(seconds /dev/null wine "$windows" --version)"); done
echo "Wine start-up (--version): $(median "${startup[@]}")s"
printf '%-14s %4s %10s %10s %7s\n' direction jobs linux wine ratio
for direction in "wgs84 grs67" "wgs84 twd97" "grs67 wgs84" "grs67 twd97" "twd97 wgs84" \
                 "twd97 grs67"; do
    read -r from to <<<"$direction"
    if [ "$from" = wgs84 ]; then input=$work/lonlat.txt; else input=$work/tm2.txt; fi
    for jobs in 1 2; do
        linuxTimes=() wineTimes=()
        for _ in $(seq "$runs"); do
            linuxTimes+=("$(seconds "$input" "$linux" "$from" "$to" -j "$jobs")")
            wineTimes+=("$(seconds "$input" wine "$windows" "$from" "$to" -j "$jobs")")
        done
        l=$(median "${linuxTimes[@]}") w=$(median "${wineTimes[@]}")
        printf '%-14s %4s %9.2fs %9.2fs %6sx\n' "$from>$to" "$jobs" "$l" "$w" "$(ratio "$w" "$l")"
    done
done

# A GeoPackage layer of points, GRS67 TM2 to TWD97 TM2, written to a new GeoPackage.
if command -v ogr2ogr >/dev/null && [ -f "$(dirname "$windows")/kestrome-layers.dll" ]; then
    awk -v n="$features" 'BEGIN {
        srand(121); print "WKT,name"
        for (i = 0; i < n; i++)
            printf "\"POINT (%.4f %.4f)\",P%d\n", 170000 + 140000 * rand(), 2450000 + 350000 * rand(), i
    }' >"$work/points.csv"
    ogr2ogr -f GPKG -oo KEEP_GEOM_COLUMNS=NO -a_srs EPSG:3828 -nln points "$work/points.gpkg" \
        "$work/points.csv"
    linuxTimes=() wineTimes=()
    for _ in $(seq "$runs"); do
        rm -f "$work/linux.gpkg" "$work/wine.gpkg"
        linuxTimes+=("$(seconds /dev/null "$linux" grs67 twd97 "$work/points.gpkg" -o "$work/linux.gpkg")")
        wineTimes+=("$(seconds /dev/null wine "$windows" grs67 twd97 "$work/points.gpkg" -o "$work/wine.gpkg")")
    done
    l=$(median "${linuxTimes[@]}") w=$(median "${wineTimes[@]}")
    printf '%-14s %4s %9.2fs %9.2fs %6sx\n' "gpkg $features" "" "$l" "$w" "$(ratio "$w" "$l")"
fi

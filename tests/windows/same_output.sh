#!/usr/bin/env bash
# kestrome-convert.exe under Wine against the Linux kestrome-convert: the same bytes on standard
# output and the same exit status, for every point-file fixture (as written by default and with
# 18 digits) and for POINTS generated points (default 200000) in each of the six directions.
# Every stage of the generated points with 18 digits is compared too, and the lines that differ
# are counted and reported without failing: there the last digit can follow the C library's tanl
# and double sine, cosine and arc tangent, which MinGW's and glibc's round differently.
# GIS layers too (when both programs have them): a GeoPackage, a Shapefile with Big5 attributes
# and a Chinese file name, and a KML, converted by each in a folder of its own; the messages and
# exit status must be the same, the Shapefile's and KML's files byte for byte, and every layer
# read back (by Linux's GDAL) the same, every coordinate to the last bit.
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
    # Run once more when different: on a loaded machine a Wine start now and then ends with
    # status 1 and nothing written, which says nothing of the program.
    if [ "$linuxStatus" != "$windowsStatus" ] || ! cmp -s "$work/linux.out" "$work/windows.out"; then
        echo "different on a first run, running again: $name ($*): exit $linuxStatus vs $windowsStatus"
        windowsStatus=0
        wine "$windows" "$@" <"$input" >"$work/windows.out" 2>/dev/null || windowsStatus=$?
    fi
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

# GIS layers: fixtures made with Linux's ogr2ogr from CSV text.
if command -v ogr2ogr >/dev/null && [ -f "$(dirname "$windows")/kestrome-layers.dll" ]; then
    layers=$work/layers
    mkdir -p "$layers/linux" "$layers/windows"
    awk 'BEGIN {
        srand(121); print "WKT,name,count"
        for (i = 0; i < 300; i++) {
            x = 170000 + 140000 * rand(); y = 2450000 + 350000 * rand()
            if (i % 3 == 0) printf "\"POINT (%.4f %.4f %.3f)\",點%d,%d\n", x, y, 100 * rand(), i, i
            else if (i % 3 == 1) printf "\"LINESTRING (%.4f %.4f,%.4f %.4f,%.4f %.4f)\",線%d,%d\n", x, y, x + 900, y + 40, x + 1500, y - 700, i, i
            else printf "\"POLYGON ((%.4f %.4f,%.4f %.4f,%.4f %.4f,%.4f %.4f))\",臺北市中正區%d,%d\n", x, y, x + 800, y, x + 800, y + 600, x, y, i, i
        }
    }' >"$layers/grid.csv"
    { head -1 "$layers/grid.csv"; grep POLYGON "$layers/grid.csv"; } >"$layers/polygons.csv"
    awk 'BEGIN {
        srand(84); print "WKT,name"
        for (i = 0; i < 100; i++)
            printf "\"POINT (%.9f %.9f)\",地標%d\n", 120.0 + 2.0 * rand(), 21.9 + 3.4 * rand(), i
    }' >"$layers/lonlat.csv"
    csv=(-oo KEEP_GEOM_COLUMNS=NO -oo AUTODETECT_TYPE=YES)
    ogr2ogr -f GPKG "${csv[@]}" -a_srs EPSG:3828 -nln 點位 "$layers/twd67.gpkg" "$layers/grid.csv"
    ogr2ogr -f "ESRI Shapefile" "${csv[@]}" -a_srs EPSG:3826 -lco ENCODING=BIG5 \
        "$layers/地籍.shp" "$layers/polygons.csv"
    ogr2ogr -f KML "${csv[@]}" "$layers/地標.kml" "$layers/lonlat.csv"
    if ! grep -q BIG5 "$layers/地籍.cpg"; then
        echo "the Shapefile fixture is not written in Big5"
        failures=$((failures + 1))
    fi
    for side in linux windows; do cp "$layers"/twd67.gpkg "$layers"/地籍.* "$layers"/地標.kml "$layers/$side/"; done
    layer_runs=(
        "grs67 twd97 twd67.gpkg -o 結果.gpkg"
        "grs67 wgs84 twd67.gpkg -o 結果.kml"
        "twd97 grs67 地籍.shp -o 輸出.shp"
        "auto grs67 地籍.shp -o 輸出67.gpkg"
        "wgs84 grs67 -m 121 地標.kml -o 地標67.shp"
        "wgs84 twd97 地標.kml -o 地標97.gpkg"
        "layers 地籍.shp"
        "auto twd97 地籍.shp -o 輸出97.gpkg"  # refused: already TWD97, the same message
    )
    for run in "${layer_runs[@]}"; do
        read -r -a args <<<"$run"
        linuxStatus=0 windowsStatus=0
        # Debian's GDAL reads KML with libkml, which the Windows build does not have; its own KML
        # driver gives the same fields on both.
        (cd "$layers/linux" && GDAL_SKIP=LIBKML "$linux" "${args[@]}" >../linux.out 2>../linux.err) ||
            linuxStatus=$?
        (cd "$layers/windows" && wine "$windows" "${args[@]}" >../windows.out 2>../windows.err) ||
            windowsStatus=$?
        if [ "$linuxStatus" != "$windowsStatus" ] || ! cmp -s "$layers/linux.out" "$layers/windows.out" ||
            ! cmp -s "$layers/linux.err" "$layers/windows.err"; then
            echo "DIFFERENT: layers ($run): exit $linuxStatus vs $windowsStatus"
            diff "$layers/linux.err" "$layers/windows.err" | head -6 || true
            diff "$layers/linux.out" "$layers/windows.out" | head -6 || true
            failures=$((failures + 1))
        fi
    done
    # Files that are the same bytes whoever writes them (a DBF's header holds the day only).
    for file in 輸出.shp 輸出.shx 輸出.dbf 輸出.prj 輸出.cpg 地標67.shp 地標67.dbf 地標67.prj 結果.kml; do
        if ! cmp -s "$layers/linux/$file" "$layers/windows/$file"; then
            echo "DIFFERENT: layers: $file"
            failures=$((failures + 1))
        fi
    done
    # Every layer read back: its definition, CRS included, and its features as GeoJSON with
    # every digit of every coordinate.
    for file in 結果.gpkg 結果.kml 輸出.shp 輸出67.gpkg 地標67.shp 地標97.gpkg; do
        for side in linux windows; do
            (cd "$layers/$side" && ogrinfo -ro -so -al "$file" && ogr2ogr -f GeoJSON /vsistdout/ \
                -lco RFC7946=NO -lco SIGNIFICANT_FIGURES=17 "$file") >"$layers/$side.dump" 2>&1 || true
        done
        if ! grep -q '"coordinates"' "$layers/linux.dump" ||
            ! cmp -s "$layers/linux.dump" "$layers/windows.dump"; then
            echo "DIFFERENT: layers: $file read back"
            diff "$layers/linux.dump" "$layers/windows.dump" | head -6 || true
            failures=$((failures + 1))
        fi
    done
    if ! (cd "$layers/windows" && ogrinfo -ro -al 輸出.shp) | grep 臺北市中正區 >/dev/null; then
        echo "kestrome-convert.exe did not read the Big5 attributes as text"
        failures=$((failures + 1))
    fi
    if ls -a "$layers/windows" | grep -q 'kestrome-'; then
        echo "kestrome-convert.exe left a temporary beside a layer output"
        failures=$((failures + 1))
    fi
fi

if [ "$failures" -ne 0 ]; then
    echo "same_output.sh: $failures runs differ"
    exit 1
fi
echo "same_output.sh: the same output in every run"

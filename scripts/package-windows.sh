#!/usr/bin/env bash
# What a Windows user downloads, from the build scripts/build-windows.sh made:
# build-win/dist/Kestrome-VERSION-setup.exe (NSIS) and Kestrome-VERSION-portable.zip. Then checks
# under Wine that the installer runs silently (/S /PATH), installs a kestrome-convert.exe that
# converts a point and GIS layers (a GeoPackage, a Shapefile, a KML), puts it on the PATH, and
# that the uninstaller removes it all again; then tests/windows/installer_test.sh checks long
# PATHs and a running Kestrome.
# GIS layers: the layers module, GDAL's DLLs, PROJ's database (proj\) and GDAL's data
# (gdal-data\) go beside kestrome.exe, where kestrome-convert.exe in bin\ finds the module; the
# licences of what is shipped go in licenses\.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/windows-env.sh
version=$(sed -n 's/^project(Kestrome VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
dist=$WIN_BUILD/dist
stage=$dist/Kestrome-$version
rm -rf "$dist"
mkdir -p "$stage/platforms" "$stage/styles" "$stage/imageformats" "$stage/bin" "$stage/licenses"
cp "$WIN_BUILD/kestrome.exe" "$stage/"
cp "$WIN_BUILD/kestrome-convert.exe" "$stage/bin/"
for dll in Qt6Core Qt6Gui Qt6Widgets libstdc++-6 libgcc_s_seh-1 libquadmath-0 libwinpthread-1; do
    cp "$WIN_BUILD/$dll.dll" "$stage/"
done
cp "$WIN_BUILD/platforms/qwindows.dll" "$stage/platforms/"
cp "$WIN_BUILD"/styles/*.dll "$stage/styles/" 2>/dev/null || true
cp "$WIN_BUILD/imageformats/qjpeg.dll" "$stage/imageformats/"
for dll in kestrome-layers.dll $GDAL_WIN_DLLS; do cp "$WIN_BUILD/$dll" "$stage/"; done
cp -r "$WIN_BUILD/proj" "$WIN_BUILD/gdal-data" "$stage/"
# The Windows guide, not the developers' README.
sed 's/$/\r/' docs/windows.md >"$stage/README.md"

# Debug symbols are no use to a user: our programs and the MinGW run-time DLLs, stripped.
stripped=("$stage"/kestrome.exe "$stage"/bin/kestrome-convert.exe "$stage"/lib*.dll)
before=$(du -cb "${stripped[@]}" | tail -1 | cut -f1)
for file in "${stripped[@]}"; do
    size=$(stat -c %s "$file")
    x86_64-w64-mingw32-strip --strip-unneeded "$file"
    echo "stripped $(basename "$file"): $size -> $(stat -c %s "$file") bytes"
done
echo "stripped in all: $before -> $(du -cb "${stripped[@]}" | tail -1 | cut -f1) bytes"

# The licences of what is shipped, one file each in licenses\ (others add theirs there too), and
# all of them in one text for the installer's licence page.
licenses=$stage/licenses
mkdir -p "$licenses"
crlf() { sed 's/\r$//; s/$/\r/'; }
with_texts() {  # a notice from packaging/windows/licenses, then the texts it names
    local notice=$1
    shift
    cat "packaging/windows/licenses/$notice"
    for text in "$@"; do
        printf '\n\n----- %s -----\n\n' "$(basename "$(dirname "$text")")/$(basename "$text")"
        cat "$text"
    done
}
common=/usr/share/common-licenses
with_texts Kestrome.txt "$common/MPL-2.0" | crlf >"$licenses/Kestrome.txt"
with_texts Qt.txt "$common/LGPL-3" "$common/GPL-3" /usr/share/doc/libqt6core6/copyright |
    crlf >"$licenses/Qt.txt"
with_texts MinGW-runtime.txt /usr/share/doc/gcc-mingw-w64-base/copyright \
    "$common/GPL-3" "$common/LGPL-2.1" /usr/share/doc/mingw-w64-common/copyright |
    crlf >"$licenses/MinGW-runtime.txt"
gdal_licenses=$GDAL_WIN/share/licenses
with_texts GDAL.txt "$gdal_licenses/gdal/LICENSE.TXT" | crlf >"$licenses/GDAL.txt"
with_texts PROJ.txt "$gdal_licenses/proj/COPYING" | crlf >"$licenses/PROJ.txt"
with_texts SQLite.txt "$gdal_licenses/sqlite/LICENSE.md" | crlf >"$licenses/SQLite.txt"
with_texts expat.txt "$gdal_licenses/expat/COPYING" | crlf >"$licenses/expat.txt"
# The page's rich-edit box may hold no more than 32,767 characters: it shows each file up to the
# licence texts appended to it, and says where those are.
license_page=$dist/licenses.txt
page_part() {
    sed '/^----- .* -----\r$/,$d' "$1"
    if grep -q $'^----- .* -----\r$' "$1"; then
        printf '\r\nThe full texts: licenses\\%s in the installation folder.\r\n' "$(basename "$1")"
        printf '全文請見安裝資料夾中的 licenses\\%s。\r\n' "$(basename "$1")"
    fi
}
{
    printf '\xef\xbb\xbf'  # UTF-8, as the page reads it
    page_part "$licenses/Kestrome.txt"
    for file in "$licenses"/*.txt; do
        [ "$(basename "$file")" = Kestrome.txt ] && continue
        printf '\r\n\r\n========================================\r\n\r\n'
        page_part "$file"
    done
} >"$license_page"
characters=$(iconv -f UTF-8 -t UTF-16LE "$license_page" | wc -c)
if [ $((characters / 2)) -gt 32000 ]; then
    echo "package-windows.sh: the licence page's text has $((characters / 2)) characters, more than its box holds" >&2
    exit 1
fi

(cd "$dist" && zip -qr "Kestrome-$version-portable.zip" "Kestrome-$version")
setup=Kestrome-$version-setup.exe
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" \
    -DLICENSE_FILE="$license_page" -DPATH_TOOL="$WIN_BUILD/kestrome-path.exe" \
    -DOUTFILE="$dist/$setup" packaging/windows/kestrome.nsi
echo "built $dist/$setup and $dist/Kestrome-$version-portable.zip"

# The installer, silently under Wine, with kestrome-convert on the PATH.
wine "$dist/$setup" /S /PATH
installed=$(winepath -u 'C:\Program Files\Kestrome')
convert=$installed/bin/kestrome-convert.exe
[ -f "$convert" ] || { echo "the installer left no $convert" >&2; exit 1; }
[ -f "$installed/kestrome.exe" ] && [ -f "$installed/platforms/qwindows.dll" ] &&
    [ -f "$installed/imageformats/qjpeg.dll" ] ||
    { echo "the installer left no kestrome.exe with its platform and JPEG plugins" >&2; exit 1; }
# Every DLL the window, its plugins and the layers module import is installed beside them or is
# Windows' own (API sets, api-ms-win-*, are names the loader resolves, not files).
present=$(ls "$installed" "$WINEPREFIX/drive_c/windows/system32")
for module in "$installed/kestrome.exe" "$installed"/{platforms/qwindows,imageformats/qjpeg}.dll \
              "$installed"/{kestrome-layers,libgdal-32,libproj_9_1}.dll; do
    for dll in $(x86_64-w64-mingw32-objdump -p "$module" | sed -n 's/^\s*DLL Name: //p'); do
        case $dll in api-ms-win-* | ext-ms-win-*) continue ;; esac
        if ! grep -qixF "$dll" <<<"$present"; then
            echo "$(basename "$module") needs $dll, which the installer does not install" >&2
            exit 1
        fi
    done
done
expected="249987.543 2544283.99"
got=$(printf '249158.6432479 2544489.3730125\n' | wine "$convert" grs67 twd97 | tr -d '\r')
if [ "$got" != "$expected" ]; then
    echo "installed kestrome-convert.exe grs67 twd97 wrote [$got], expected [$expected]" >&2
    exit 1
fi
echo "installed kestrome-convert.exe grs67 twd97: $got"
for file in kestrome-layers.dll $GDAL_WIN_DLLS proj/proj.db gdal-data/header.dxf \
            licenses/GDAL.txt licenses/PROJ.txt licenses/SQLite.txt licenses/expat.txt; do
    [ -f "$installed/$file" ] || { echo "the installer left no $file" >&2; exit 1; }
done
# The installed program converts layers, as the Linux build does, with no environment variable
# and a PROJ_DATA set for another program that has no proj.db.
layers=$(mktemp -d)
trap 'rm -rf "$layers"' EXIT
printf 'WKT,name\n"POINT (249158.6432479 2544489.3730125)",臺北\n"POINT (200000 2600000)",點\n' \
    >"$layers/points.csv"
ogr2ogr -f GPKG -oo KEEP_GEOM_COLUMNS=NO -a_srs EPSG:3828 "$layers/in.gpkg" "$layers/points.csv"
ogr2ogr -f "ESRI Shapefile" -a_srs EPSG:3828 -lco ENCODING=BIG5 "$layers/in.shp" "$layers/in.gpkg"
ogr2ogr -f KML "$layers/in.kml" "$layers/in.gpkg"
linux=$(realpath "${LINUX_CONVERT:-build/kestrome-convert}")
mkdir -p "$layers/windows" "$layers/linux"
for side in windows linux; do cp "$layers"/in.* "$layers/$side/"; done
for run in "grs67 twd97 in.gpkg -o out.gpkg" "grs67 wgs84 in.shp -o out.kml" \
           "wgs84 twd97 in.kml -o out.shp"; do
    read -r -a args <<<"$run"
    (cd "$layers/windows" && PROJ_DATA='C:\elsewhere\proj' PROJ_LIB='C:\elsewhere\proj' \
        wine "$convert" "${args[@]}") || { echo "installed kestrome-convert.exe $run failed" >&2; exit 1; }
    [ -x "$linux" ] || continue
    # Debian's GDAL reads KML with libkml, which GDAL for MinGW does not have.
    (cd "$layers/linux" && GDAL_SKIP=LIBKML "$linux" "${args[@]}")
    for side in windows linux; do
        ogr2ogr -f GeoJSON /vsistdout/ -lco RFC7946=NO -lco SIGNIFICANT_FIGURES=17 \
            "$layers/$side/${args[-1]}" >"$layers/$side.json"
    done
    cmp -s "$layers/linux.json" "$layers/windows.json" ||
        { echo "installed kestrome-convert.exe $run differs from Linux" >&2; exit 1; }
done
echo "installed kestrome-convert.exe: a GeoPackage, a Shapefile and a KML converted"
environment='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
wine reg query "$environment" /v Path | grep -qi 'Kestrome\\bin' ||
    { echo "the installer did not put kestrome-convert on the PATH" >&2; exit 1; }
wine "$installed/uninstall.exe" /S
for _ in $(seq 30); do [ -e "$convert" ] || break; sleep 1; done  # it finishes in a copy of itself
[ ! -e "$convert" ] || { echo "the uninstaller left $convert" >&2; exit 1; }
if wine reg query "$environment" /v Path | grep -qi 'Kestrome\\bin'; then
    echo "the uninstaller left kestrome-convert on the PATH" >&2
    exit 1
fi
echo "installer and uninstaller: checked under Wine"
tests/windows/installer_test.sh "$dist/$setup"

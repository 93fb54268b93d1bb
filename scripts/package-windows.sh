#!/usr/bin/env bash
# What a Windows user downloads, from the build scripts/build-windows.sh made:
# build-win/dist/Kestrome-VERSION-setup.exe (NSIS) and Kestrome-VERSION-portable.zip. Then checks
# under Wine that the installer runs silently (/S /PATH), installs a kestrome-convert.exe that
# converts a point, puts it on the PATH, and that the uninstaller removes it all again; then
# tests/windows/installer_test.sh checks long PATHs and a running Kestrome.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/windows-env.sh
version=$(sed -n 's/^project(Kestrome VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
dist=$WIN_BUILD/dist
stage=$dist/Kestrome-$version
rm -rf "$dist"
mkdir -p "$stage/platforms" "$stage/styles" "$stage/imageformats" "$stage/bin"
cp "$WIN_BUILD/kestrome.exe" "$stage/"
cp "$WIN_BUILD/kestrome-convert.exe" "$stage/bin/"
for dll in Qt6Core Qt6Gui Qt6Widgets libstdc++-6 libgcc_s_seh-1 libquadmath-0 libwinpthread-1; do
    cp "$WIN_BUILD/$dll.dll" "$stage/"
done
cp "$WIN_BUILD/platforms/qwindows.dll" "$stage/platforms/"
cp "$WIN_BUILD"/styles/*.dll "$stage/styles/" 2>/dev/null || true
cp "$WIN_BUILD/imageformats/qjpeg.dll" "$stage/imageformats/"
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
# Every DLL the window and its platform plugin import is installed beside them or is Windows' own
# (API sets, api-ms-win-*, are names the loader resolves, not files).
present=$(ls "$installed" "$WINEPREFIX/drive_c/windows/system32")
for module in "$installed/kestrome.exe" "$installed"/{platforms/qwindows,imageformats/qjpeg}.dll; do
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

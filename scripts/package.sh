#!/usr/bin/env bash
# Builds the Debian package (cpack -G DEB) in build/, reusing what scripts/test.sh built, checks
# it with lintian (an error fails), then unpacks it into a temporary root and runs the packaged
# kestrome-convert from there: its version, a point conversion and, when the layers module is
# packaged, a layer conversion.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-packages.sh" lintian
bash "$root/scripts/build.sh" >/dev/null
cd "$root/build"
rm -f kestrome_*.deb
cpack -G DEB >/dev/null
deb=$(echo kestrome_*.deb)
echo "built $deb"
dpkg-deb -f "$deb" Depends
# Errors fail the build; warnings and the rest are shown.
if ! report=$(lintian --fail-on error --display-info "$deb" 2>&1); then
    printf '%s\n' "$report" >&2
    echo "lintian found errors in $deb" >&2
    exit 1
fi
echo "lintian: no errors"
[ -z "$report" ] || printf '%s\n' "$report"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
# The layers module is loaded by its path: no maintainer script runs ldconfig for it.
dpkg-deb -e "$deb" "$unpacked/DEBIAN"
if grep -l ldconfig "$unpacked"/DEBIAN/post* 2>/dev/null; then
    echo "a maintainer script of $deb runs ldconfig, which the package does not need" >&2
    exit 1
fi
convert=$unpacked/usr/bin/kestrome-convert
"$convert" --version
expected="249987.543 2544283.99"
got=$(printf '249158.6432479 2544489.3730125\n' | "$convert" grs67 twd97)
if [ "$got" != "$expected" ]; then
    echo "packaged kestrome-convert grs67 twd97 wrote [$got], expected [$expected]" >&2
    exit 1
fi
echo "packaged kestrome-convert grs67 twd97: $got"
for file in usr/bin/kestrome usr/share/man/man1/kestrome-convert.1.gz \
    usr/share/man/man1/kestrome.1.gz usr/share/bash-completion/completions/kestrome-convert \
    usr/share/applications/kestrome.desktop usr/share/icons/hicolor/128x128/apps/kestrome.png \
    usr/share/doc/kestrome/copyright usr/share/doc/kestrome/changelog.gz \
    usr/share/qgis/python/plugins/kestrome/metadata.txt usr/share/qgis/python/plugins/kestrome/__init__.py; do
    [ -f "$unpacked/$file" ] || { echo "the package has no /$file" >&2; exit 1; }
done
if [ -f "$unpacked/usr/lib/kestrome/kestrome-layers.so" ]; then
    printf '%s\n' '{"type":"FeatureCollection","features":[{"type":"Feature","properties":{},' \
        '"geometry":{"type":"Point","coordinates":[121.504233,25.036611]}}]}' >"$unpacked/in.geojson"
    "$convert" wgs84 twd97 "$unpacked/in.geojson" -o "$unpacked/out.gpkg"
    [ -f "$unpacked/out.gpkg" ] || { echo "the packaged layer conversion wrote nothing" >&2; exit 1; }
    echo "packaged kestrome-convert converted a layer with /usr/lib/kestrome/kestrome-layers.so"
fi

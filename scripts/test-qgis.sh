#!/usr/bin/env bash
# The QGIS plugin's tests, in Debian's QGIS without a display: installs qgis and python3-qgis
# when missing (a few minutes the first time; which is why these tests are not in the README's
# test command), makes the plugin's zip and runs qgis/tests with the plugin unpacked from it, so
# that what QGIS's Install from ZIP takes is what is tested. Uses build/kestrome-convert (built
# when missing) or the program given.
#   test-qgis.sh [KESTROME_CONVERT]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-packages.sh" qgis python3-qgis python3-gdal
convert=${1:-$root/build/kestrome-convert}
[ -x "$convert" ] || bash "$root/scripts/build.sh" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
zip=$(bash "$root/scripts/qgis-plugin-zip.sh" "$work/kestrome-qgis.zip")
mkdir "$work/plugins"
/usr/bin/python3 -m zipfile -e "$zip" "$work/plugins"

cd "$root/qgis/tests"
QT_QPA_PLATFORM=offscreen KESTROME_CONVERT_UNDER_TEST=$(realpath "$convert") \
    KESTROME_QGIS_PLUGINPATH=$work/plugins PYTHONDONTWRITEBYTECODE=1 \
    /usr/bin/python3 -m unittest -v test_plugin

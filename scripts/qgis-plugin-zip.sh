#!/usr/bin/env bash
# Writes the QGIS plugin as a zip that QGIS's Plugins, Install from ZIP takes (QGIS on Windows,
# or any QGIS without the Debian package): build/kestrome-qgis-VERSION.zip, or the path given,
# holding the folder kestrome/ with the same files the package installs. Prints its path.
#   qgis-plugin-zip.sh [ZIP]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^project(Kestrome VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
grep -qx "version=$version" "$root/qgis/kestrome/metadata.txt" || {
    echo "qgis/kestrome/metadata.txt does not say version=$version, the project's version" >&2
    exit 1
}
zip=${1:-$root/build/kestrome-qgis-$version.zip}
mkdir -p "$(dirname "$zip")"
python3 - "$root" "$zip" <<'PY'
import os, sys, zipfile

root, target = sys.argv[1], sys.argv[2]
plugin = os.path.join(root, "qgis", "kestrome")
files = sorted(f for f in os.listdir(plugin) if f.endswith(".py") or f == "metadata.txt")
temporary = target + ".part"
with zipfile.ZipFile(temporary, "w", zipfile.ZIP_DEFLATED) as archive:
    for name in files:
        archive.write(os.path.join(plugin, name), "kestrome/" + name)
    archive.write(os.path.join(root, "src", "app", "resources", "kestrome.png"),
                  "kestrome/kestrome.png")
os.replace(temporary, target)
PY
echo "$zip"

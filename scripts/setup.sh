#!/usr/bin/env bash
# Installs the Debian packages Kestrome needs to build, run and test, when missing.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config libgtest-dev
          qt6-base-dev libeigen3-dev libproj-dev proj-bin libgdal-dev gdal-bin fonts-arphic-uming locales
          perl groff-base dpkg-dev)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    if [ "$(id -u)" -eq 0 ]; then sudo_cmd=(); else sudo_cmd=(sudo); fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq || true
    "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

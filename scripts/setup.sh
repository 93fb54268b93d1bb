#!/usr/bin/env bash
# Installs the Debian packages Kestrome needs to build, run and test, when missing.
set -euo pipefail
bash "$(dirname "$0")/install-packages.sh" \
    cmake ninja-build g++ pkg-config libgtest-dev \
    qt6-base-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n \
    libeigen3-dev libproj-dev proj-bin libgdal-dev gdal-bin fonts-arphic-uming locales \
    perl groff-base dpkg-dev xvfb xauth

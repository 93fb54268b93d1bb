#!/usr/bin/env bash
# Builds Kestrome and starts the window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh" --target kestrome-convert
"$root/build/kestrome-convert" --help

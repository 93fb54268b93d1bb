#!/usr/bin/env bash
# Builds Kestrome (installing missing packages) and starts the window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh" --target kestrome
exec "$root/build/kestrome" "$@"

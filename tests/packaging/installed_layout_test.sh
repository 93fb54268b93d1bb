#!/usr/bin/env bash
# The programs as installed (cmake --install into a temporary root, the layout the Debian
# package has): kestrome-convert converts, finds the layers module in its private directory
# rather than beside itself, and the man pages and the completion are where man and bash look.
#   installed_layout_test.sh BUILD_DIR [with-layers]
set -uo pipefail
build=$1 layers=${2:-}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
cmake --install "$build" --prefix "$root/usr" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }
convert=$root/usr/bin/kestrome-convert

for file in bin/kestrome-convert share/man/man1/kestrome-convert.1.gz \
    share/bash-completion/completions/kestrome-convert share/doc/kestrome/README.md; do
    [ -f "$root/usr/$file" ] || fail "/usr/$file is not installed"
done
out=$(printf '249158.6432479 2544489.3730125\n' | "$convert" grs67 twd97)
[ "$out" = "249987.543 2544283.99" ] || fail "installed kestrome-convert wrote [$out]"

if [ "$layers" = with-layers ]; then
    [ -f "$root/usr/lib/kestrome/kestrome-layers.so" ] || fail "the layers module is not in /usr/lib/kestrome"
    [ -e "$root/usr/bin/kestrome-layers.so" ] && fail "the layers module is installed beside the programs"
    cat >"$root/in.geojson" <<'JSON'
{"type":"FeatureCollection","features":[{"type":"Feature","properties":{"name":"gate"},
 "geometry":{"type":"Point","coordinates":[121.504233,25.036611]}}]}
JSON
    "$convert" wgs84 twd97 "$root/in.geojson" -o "$root/out.gpkg" ||
        fail "installed kestrome-convert cannot convert a layer"
    [ -f "$root/out.gpkg" ] || fail "no layer written"
    # A copy with neither a module beside it nor the private directory refuses, naming the place.
    mkdir "$root/elsewhere" && cp "$convert" "$root/elsewhere/"
    err=$("$root/elsewhere/kestrome-convert" wgs84 twd97 "$root/in.geojson" -o "$root/x.gpkg" 2>&1)
    status=$?
    [ $status -eq 2 ] || fail "a copy without the module exits with $status, not 2"
    grep -q "$root/elsewhere/kestrome-layers.so" <<<"$err" || fail "a copy without the module says [$err]"
fi

[ "$failures" -eq 0 ] && echo "installed layout: converts, finds its module, pages in place"
exit $((failures > 0))

#!/usr/bin/env bash
# The programs as installed (cmake --install into a temporary root, the layout the Debian
# package has): kestrome-convert converts, finds the layers module in its private directory
# rather than beside itself; the man pages and the completion are where man and bash look, the
# documents with Debian's copyright and changelog in /usr/share/doc/kestrome, the QGIS plugin
# where QGIS looks; the desktop entry has the keywords menus search and one main category.
#   installed_layout_test.sh BUILD_DIR [with-layers]
set -uo pipefail
build=$1 layers=${2:-}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
cmake --install "$build" --prefix "$root/usr" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }
convert=$root/usr/bin/kestrome-convert

plugin=share/qgis/python/plugins/kestrome
for file in bin/kestrome-convert share/man/man1/kestrome-convert.1.gz \
    share/bash-completion/completions/kestrome-convert share/doc/kestrome/README.md \
    share/doc/kestrome/accuracy.md share/doc/kestrome/copyright share/doc/kestrome/changelog.gz \
    $plugin/__init__.py $plugin/metadata.txt $plugin/provider.py $plugin/algorithms.py \
    $plugin/kestrome.png; do
    [ -f "$root/usr/$file" ] || fail "/usr/$file is not installed"
done
version=$("$convert" --version | awk '{print $2}')
# Debian's changelog: its latest entry this version; gzipped at the best compression, without
# a file name or time in its header (flags 00, time 0, extra flags 02), as lintian wants.
changelog=$root/usr/share/doc/kestrome/changelog.gz
gzip -dc "$changelog" | head -1 | grep -q "^kestrome ($version) " ||
    fail "the changelog's latest entry is not kestrome ($version)"
header=$(od -An -tx1 -N9 "$changelog" | tr -d ' \n')
[ "$header" = 1f8b08000000000002 ] ||
    fail "changelog.gz's header is $header, not that of gzip -9n"
grep -qx "version=$version" "$root/usr/$plugin/metadata.txt" ||
    fail "the QGIS plugin's metadata.txt does not say version=$version"
[ -z "$(find "$root/usr/$plugin" -name __pycache__)" ] || fail "the QGIS plugin is installed with __pycache__"
desktop=$root/usr/share/applications/kestrome.desktop
if [ -f "$desktop" ]; then
    for keyword in 坐標 轉換 TWD97 TWD67 TM2; do
        grep '^Keywords\[zh_TW\]=' "$desktop" | tr '=;' '\n\n' | grep -qx "$keyword" ||
            fail "the desktop entry's Keywords[zh_TW] has no $keyword"
    done
    grep -q '^Keywords=' "$desktop" || fail "the desktop entry has no Keywords"
    main=$(grep '^Categories=' "$desktop" | cut -d= -f2 | tr ';' '\n' |
        grep -cxE 'AudioVideo|Audio|Video|Development|Education|Game|Graphics|Network|Office|Science|Settings|System|Utility')
    [ "$main" -eq 1 ] || fail "the desktop entry has $main main categories, not one"
fi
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

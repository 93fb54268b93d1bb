#!/usr/bin/env bash
# The bash completion of kestrome-convert: it parses, completes the words of each place on the
# command line as bash splits them (at ':' and '=' too), and offers every option --help lists.
#   completion_test.sh COMPLETION_SCRIPT KESTROME_CONVERT
set -uo pipefail
script=$(realpath "$1") convert=$(realpath "$2")
bash -n "$script" || { echo "FAIL: $script does not parse"; exit 1; }
# shellcheck source=/dev/null
source "$script"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Completes the line whose words are given as bash splits them; the last word is the one under
# the cursor. The candidates go to the global `got`, one per line.
complete_words() {
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _kestrome_convert
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort)
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" && touch points67.csv parcels.shp local.txt

# words (as bash splits them; "''" is an empty word) | candidates expected, exactly
cases=(
    "kestrome-convert tw                                  |twd67 twd97"
    "kestrome-convert EPSG : 382                          |3821 3822 3824 3825 3826 3827 3828"
    "kestrome-convert EPSG :                              |32650 32651 3821 3822 3824 3825 3826 3827 3828 4326 4978"
    "kestrome-convert wgs84 EPSG : 4                      |4326 4978"
    "kestrome-convert grs67 twd97 -s ''                   |1990 default garmin-penghu garmin-taiwan"
    "kestrome-convert grs67 twd97 --shift = garmin-       |garmin-penghu garmin-taiwan"
    "kestrome-convert grs67 twd97 --method ''             |chain plane4"
    "kestrome-convert fit points67.csv --model ''         |affine6 helmert7 plane4 shift3"
    "kestrome-convert fit points67.csv --model = p        |plane4"
    "kestrome-convert grs67 twd97 -i ''                   |lonlat tm2 utm xyz"
    "kestrome-convert grs67 twd97 --target ''             |lonlat tm2 utm xyz"
    "kestrome-convert wgs84 twd97 -m ''                   |119 121 auto"
    "kestrome-convert twd97 twd97 --target-meridian ''    |119 121"
    "kestrome-convert grs67 --target-meridian 119 tw      |twd67 twd97"
    "kestrome-convert fit points67.csv -m ''              |119 121"
    "kestrome-convert wgs84 twd97 --angle d               |deg dm dms"
    "kestrome-convert grs67 twd97 --header ''             |no yes"
    "kestrome-convert grs67 twd97 --encoding ''           |big5 utf-8"
    "kestrome-convert grs67 twd97 --format G              |GeoJSON GML GPKG"
    "kestrome-convert grs67 twd97 --columns E,N --ap      |--append"
    "kestrome-convert twd97 grs67 --zone-column ''        |"
    "kestrome-convert grs67 twd97 -s 1990 po              |points67.csv"
    "kestrome-convert -j 2 grs67 twd97 p                  |parcels.shp points67.csv"
    "kestrome-convert grs67 twd97 points67.csv -o l       |local.txt"
    "kestrome-convert grs67 twd97 --transform l           |local.txt"
    "kestrome-convert fit p                               |parcels.shp points67.csv"
    "kestrome-convert grs67 twd97 -j ''                   |"
    "kestrome-convert de                                  |describe"
    "kestrome-convert la                                  |layers"
    "kestrome-convert layers p                            |parcels.shp points67.csv"
    "kestrome-convert layers --h                          |--help"
    "kestrome-convert describe tw                         |twd67 twd97"
    "kestrome-convert describe grs67 tw                   |twd67 twd97"
    "kestrome-convert describe grs67 twd97 --as ''        |proj proj4js wkt2"
    "kestrome-convert describe grs67 twd97 --as wkt2 --t  |--target --target-meridian --transform"
    "kestrome-convert describe twd97 twd97 --target-meridian ''  |119 121"
    "kestrome-convert grs67 twd97 --output-encoding utf   |utf-8 utf-8-bom"
)
for case in "${cases[@]}"; do
    words=${case%%|*} expected=${case#*|}
    eval "set -- $words"
    complete_words "$@"
    want=$(printf '%s\n' $expected | sort)
    [ "$got" = "$want" ] || fail "'$words': got [$(echo $got)], expected [$expected]"
done

# A driver name with a blank is offered as one word.
complete_words kestrome-convert grs67 twd97 --format ES
[ "$got" = 'ESRI\ Shapefile' ] || fail "--format ES: got [$got], expected [ESRI\ Shapefile]"

# The first two places: every datum and EPSG code, FROM also auto and fit.
complete_words kestrome-convert ''
for word in wgs84 grs67 twd67 twd97 EPSG:3821 EPSG:3824 EPSG:3825 EPSG:3826 EPSG:3827 \
    EPSG:3828 EPSG:4326 EPSG:32650 EPSG:32651 EPSG:4978 EPSG:3822 auto fit; do
    grep -qx -- "$word" <<<"$got" || fail "FROM does not offer $word"
done
complete_words kestrome-convert grs67 ''
grep -qx -- twd97 <<<"$got" || fail "TO does not offer twd97"
grep -qx -- fit <<<"$got" && fail "TO offers fit"

# Every option the program's help names is offered, for conversions and for fit.
options_in() { grep -oE -- '(^|[^[:alnum:]-])--?[[:alpha:]][[:alnum:]-]*' | grep -oE -- '--?[[:alpha:]].*' | sort -u; }
complete_words kestrome-convert grs67 twd97 -
for option in $("$convert" --help | options_in); do
    grep -qx -- "$option" <<<"$got" ||
        fail "kestrome-convert --help lists $option, which $script does not complete: add it there"
done
complete_words kestrome-convert fit points67.csv -
# fit's own options: those in its usage's brackets and at the start of its option lines.
fit_options=$("$convert" fit --help | grep -oE -- '(\[|\|)--?[[:alpha:]][[:alnum:]-]*|^ +-[^ ]*(, --?[[:alnum:]-]+)?' |
    options_in)
[ -n "$fit_options" ] || fail "no options found in kestrome-convert fit --help"
for option in $fit_options; do
    grep -qx -- "$option" <<<"$got" ||
        fail "kestrome-convert fit --help lists $option, which $script does not complete after fit"
done

complete_words kestrome-convert describe grs67 twd97 -
describe_options=$("$convert" describe --help | grep -oE -- '(\[|\|)--?[[:alpha:]][[:alnum:]-]*' |
    options_in)
[ -n "$describe_options" ] || fail "no options found in kestrome-convert describe --help"
for option in $describe_options; do
    grep -qx -- "$option" <<<"$got" ||
        fail "kestrome-convert describe --help lists $option, which $script does not complete after describe"
done

[ "$failures" -eq 0 ] && echo "completion: all cases pass"
exit $((failures > 0))

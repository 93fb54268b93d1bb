#!/usr/bin/env bash
# The Windows build and its checks, under Wine: builds build-win (scripts/build-windows.sh), runs
# the engine, text and table tests and the window's tests built with MinGW, runs the Linux
# build's command-line and layer tests against kestrome-convert.exe, compares it with the Linux
# kestrome-convert (LINUX_CONVERT, default build/kestrome-convert, which scripts/test.sh builds)
# byte for byte, points and layers, and builds and checks the installer and the portable zip.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/windows-env.sh
linux=${1:-build/kestrome-convert}
# The window's tests too, unless KESTROME_WIN_GUI_TESTS=OFF.
export KESTROME_WIN_GUI_TESTS=${KESTROME_WIN_GUI_TESTS:-ON}
step_start=$SECONDS
step() {  # how long the step before took, for the CI log
    echo "test-windows.sh: $1 took $((SECONDS - step_start)) s"
    step_start=$SECONDS
}
[ -x "$linux" ] || bash scripts/build.sh >/dev/null
bash scripts/build-windows.sh
step build-windows
# One Wine server for the many short runs that follow (it does not start in a prefix folder that
# is not there yet). The session, and the prefix the first time, are started here without a
# pipe: Wine's services, which stay while the server does, keep the streams of the run that
# started them, and ctest or $(...) would wait for their end.
# The session runs on one Xvfb display of its own, set before its first program: Wine's desktop
# keeps the display it started on, and the window tests need a real one (tests/windows/
# window_test.sh). A server left from an earlier run may hold a desktop on a display that is gone.
mkdir -p "$WINEPREFIX"
wineserver -k 2>/dev/null || true
wineserver -w
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb=$!
trap 'wineserver -k || true; kill $xvfb 2>/dev/null || true; rm -f "$display_file"' EXIT
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
[ -s "$display_file" ] || { echo "test-windows.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(cat "$display_file")
wineserver -p 60
wine wineboot --init </dev/null >/dev/null 2>&1
(cd "$WIN_BUILD" && ctest --output-on-failure)
step "Windows build's tests"
# The Linux build's command-line tests against kestrome-convert.exe. Left out: the output file
# size limit and stopping signals, which are POSIX's; named FIFOs, which Windows does not
# have (Wine at times reads one as ended before its writer opens it); and the cases that
# compare the system's reason for a file that cannot be opened or created with the C library's
# text, which Windows words its own way ("Path not found.", and "Permission denied" for a
# directory).
# A test that fails is run once more on its own, and passes only if it passes then: on a loaded
# machine a Wine start now and then ends with status 1 and no output of the program at all
# (two runs of the thousands in one CI run), which says nothing of the program. The first
# failure stays in the log.
tests=$(dirname "$linux")/tests/kestrome_core_tests
if [ -x "$tests" ]; then
    run_cli_tests() {
        KESTROME_CONVERT_UNDER_TEST=$PWD/tests/windows/wine_convert.sh \
        KESTROME_WINDOWS_CONVERT=$WIN_BUILD/kestrome-convert.exe \
            "$tests" --gtest_brief=1 --gtest_filter="$1"
    }
    cli_log=$(mktemp)
    if ! run_cli_tests '*Cli*:*Usage*:*TableOutput*:*ShortErrors*:TableInPlainMode*:*Describe*-CliTest.AFailedWriteLeavesTheOldOutputWhole:CliTest.AStoppedRunLeavesTheOldOutputWhole:Files/CliFifoTest.*:CliTest.TableFromAPipeNamedTwiceIsReadOnceInOrder:CliTest.FitSaysWhyAFileCannotBeOpenedOrCreated:CommandLine/CliUsageTest.ExitsWithTwo/DirectoryAsFile:CommandLine/CliUsageTest.ExitsWithTwo/OutputInAMissingDirectory*' \
        | tee "$cli_log"; then
        failed=$(sed -n 's/^\[  FAILED  \] \([^ ,]*\).* ms)$/\1/p' "$cli_log" | sort -u | paste -sd: -)
        [ -n "$failed" ] || { rm -f "$cli_log"; exit 1; }
        echo "test-windows.sh: running again on their own: $failed"
        run_cli_tests "$failed" || { rm -f "$cli_log"; exit 1; }
    fi
    rm -f "$cli_log"
    step "command-line tests"
fi
# The Linux build's layer tests (tests/gis) against kestrome-convert.exe and its layers module:
# fixtures written and results read by Linux's GDAL. Left out: stopping signals, a module found
# through a symbolic link and a copy of the Linux program, and temporaries held by flock, which
# are POSIX's; and the names that differ from an input's only in case, which on Windows name the
# input itself (refused all the same, with the output's own name in the message).
gis_tests=$(dirname "$linux")/tests/kestrome_gis_tests
if [ -x "$gis_tests" ]; then
    KESTROME_CONVERT_UNDER_TEST=$PWD/tests/windows/wine_convert.sh \
    KESTROME_WINDOWS_CONVERT=$WIN_BUILD/kestrome-convert.exe \
        "$gis_tests" --gtest_brief=1 \
        --gtest_filter='-LayerTest.InterruptedWriteLeavesNoOutput:LayerTest.LayersModuleIsFoundBesideTheProgramAndOnlyLayersNeedIt:LayerTest.TemporariesOfAKilledRunAreRemovedByTheNextRun:LayerTest.OutputThatWouldReplaceAnInputIsRefused'
    step "layer tests"
fi
tests/windows/same_output.sh "$linux" "$WIN_BUILD/kestrome-convert.exe" "${KESTROME_WIN_POINTS:-200000}"
step "same output"
LINUX_CONVERT=$linux bash scripts/package-windows.sh
step "installer"

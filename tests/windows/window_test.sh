#!/usr/bin/env bash
# One window test (a Qt Test .exe) under Wine, on the display of the Wine session that
# scripts/test-windows.sh starts. Wine's desktop takes its display driver from the display the
# session's first program found: a session begun without one (DISPLAY unset, or an xvfb-run
# server that is gone) gives every later program the null driver, where Qt's windows plugin gets
# no window and a modal box waits until Qt Test's watchdog ends the run. Hence no xvfb-run here.
# Qt Test writes its log to the debugger, not to stdout, in a process without a console (Wine's
# under a pipe), so the log goes to a file that is printed afterwards, for ctest's output.
set -uo pipefail
if [ -z "${DISPLAY:-}" ]; then
    echo "window_test.sh: DISPLAY is not set; run the window tests through scripts/test-windows.sh" >&2
    exit 2
fi
test=$1
shift
log=$(mktemp --suffix=.txt)
trap 'rm -f "$log"' EXIT
wine "$test" -o "Z:${log//\//\\},txt" "$@"
status=$?
cat "$log"
exit $status

#!/usr/bin/env bash
# The installer SETUP under Wine, beyond a plain silent run (scripts/package-windows.sh runs it):
# - the PATH option with system PATHs of 1,005 and 4,000 characters, longer than the installer's
#   own strings: installing adds our folder at the end and nothing else, uninstalling gives back
#   the PATH exactly as it was, with its type (REG_EXPAND_SZ) kept;
# - while kestrome-convert runs, neither the uninstaller nor the installer goes on: they exit
#   with status 2 and leave every file; once it ends, the uninstaller removes everything.
# Runs in the Wine prefix of scripts/windows-env.sh; the PATH is put back as it was at the end.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/windows-env.sh
setup=$1
environment='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrome'
ours='C:\Program Files\Kestrome\bin'
installed=$(winepath -u 'C:\Program Files\Kestrome')

fail() { echo "installer_test.sh: $*" >&2; exit 1; }
path_value() { wine reg query "$environment" /v Path | tr -d '\r' | sed -n 's/^ *Path *REG_[A-Z_]*SZ    //p'; }
path_type() { wine reg query "$environment" /v Path | tr -d '\r' | sed -n 's/^ *Path *\(REG_[A-Z_]*\).*/\1/p'; }
set_path() { wine reg add "$environment" /v Path /t REG_EXPAND_SZ /d "$1" /f >/dev/null; }
# The uninstaller finishes in a copy of itself: done when its entry is gone.
uninstall() {
    wine "$installed/uninstall.exe" /S
    for _ in $(seq 60); do wine reg query "$uninstall_key" >/dev/null 2>&1 || return 0; sleep 1; done
    fail "the uninstaller did not finish within 60 s"
}

original=$(path_value)
[ -n "$original" ] || fail "no system PATH to start from"
trap 'set_path "$original"' EXIT

for length in 1005 4000; do
    # The prefix's own PATH (with %SystemRoot%, left unexpanded) and vendors' folders, to the length.
    long=$original
    for ((i = 0; ${#long} < length - 40; i++)); do long+=";C:\\Program Files\\Vendor $i\\bin"; done
    long+=";C:\\$(printf '%*s' $((length - ${#long} - 4)) '' | tr ' ' z)"
    [ ${#long} -eq $length ] || fail "made a PATH of ${#long} characters, not $length"
    set_path "$long"
    [ "$(path_value)" = "$long" ] || fail "Wine's reg did not keep a PATH of $length characters"

    wine "$setup" /S /PATH || fail "the installer failed with a PATH of $length characters"
    after=$(path_value)
    [ "$after" = "$long;$ours" ] ||
        fail "installing with a PATH of $length characters left ${#after}, not $length + $((${#ours} + 1)): $after"
    [ "$(path_type)" = REG_EXPAND_SZ ] || fail "installing made the PATH $(path_type)"
    uninstall
    after=$(path_value)
    [ "$after" = "$long" ] ||
        fail "uninstalling with a PATH of $length characters left ${#after}: $after"
    [ "$(path_type)" = REG_EXPAND_SZ ] || fail "uninstalling made the PATH $(path_type)"
    echo "PATH of $length characters: installed with $length + $((${#ours} + 1)), uninstalled back to $length, unchanged otherwise"
done
set_path "$original"

# While a kestrome-convert runs (waiting for its input until that is closed). Installed where the
# path has no blank: the uninstaller run in place (_?=, which gives its exit status) needs the
# folder unquoted.
folder='C:\KestromeRunning'
where=$(winepath -u "$folder")
wine "$setup" /S "/D=$folder" || fail "the installer failed"
work=$(mktemp -d)
mkfifo "$work/input"
wine "$where/bin/kestrome-convert.exe" grs67 twd97 <"$work/input" >/dev/null &
holder=$!
exec 7>"$work/input"
for _ in $(seq 60); do pgrep -f "KestromeRunning/bin/kestrome-convert.exe" >/dev/null && break; sleep 1; done
sleep 3  # its first step holds the mutex; the program's start under Wine takes a moment
before=$(stat -c %Y "$where/kestrome.exe")
status=0
wine "$where/uninstall.exe" /S "_?=$folder" || status=$?
[ $status -eq 2 ] || fail "the uninstaller exited with $status while kestrome-convert ran, not 2"
status=0
wine "$setup" /S "/D=$folder" || status=$?
[ $status -eq 2 ] || fail "the installer exited with $status while kestrome-convert ran, not 2"
for file in kestrome.exe bin/kestrome-convert.exe Qt6Core.dll uninstall.exe; do
    [ -f "$where/$file" ] || fail "$file went while kestrome-convert ran"
done
[ "$(stat -c %Y "$where/kestrome.exe")" = "$before" ] ||
    fail "the installer replaced kestrome.exe while kestrome-convert ran"
wine reg query "$uninstall_key" >/dev/null 2>&1 || fail "the uninstall entry went while kestrome-convert ran"
exec 7>&-
wait $holder || true
rm -rf "$work"
echo "while kestrome-convert ran: the installer and the uninstaller said so and exited with 2, all files kept"
installed=$where uninstall
[ ! -e "$where" ] || fail "the uninstaller left $(ls -A "$where")"
echo "once it ended: the uninstaller removed everything"

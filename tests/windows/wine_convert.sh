#!/usr/bin/env bash
# kestrome-convert.exe (KESTROME_WINDOWS_CONVERT) under Wine, for the command-line tests.
exec wine "$KESTROME_WINDOWS_CONVERT" "$@"

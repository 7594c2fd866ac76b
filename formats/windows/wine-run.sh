#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine, headless and quiet, in a
# Wine prefix of its own (WINEPREFIX, else one beside the program). A crash
# ends the program instead of waiting in Wine's debugger.
set -euo pipefail
export WINEPREFIX="${WINEPREFIX:-$(dirname "$(realpath "$1")")/wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
exec wine "$@"

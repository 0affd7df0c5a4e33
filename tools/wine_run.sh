#!/usr/bin/env bash
# Runs a Windows program under Wine in the given prefix, creating the prefix on
# first use: wine_run.sh PREFIX PROGRAM [ARGUMENT...]. CTest's emulator for the
# Windows build. A wineserver is kept for a minute after the last program, so
# a test suite pays Wine's start-up once.
set -euo pipefail
export WINEPREFIX=$1
shift
export WINEDEBUG=${WINEDEBUG:--all}
export WINEARCH=win64
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
mkdir -p "$WINEPREFIX"
(
  flock 9
  if [[ ! -f $WINEPREFIX/system.reg ]]; then
    # A new prefix is complete once the wineserver that made it has ended.
    wineboot -i >/dev/null 2>&1
    wineserver -w
  fi
) 9>"$WINEPREFIX.lock"
wineserver -p60 2>/dev/null || true
exec wine "$@"

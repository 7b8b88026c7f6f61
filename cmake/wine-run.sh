#!/usr/bin/env bash
# Usage: wine-run.sh [--win64] PREFIX PROGRAM [ARGS...]
# Runs a Windows program under Wine in the build's own prefix: a 32-bit
# prefix, or with --win64 a 64-bit one (which runs 64-bit programs).
# The prefix is created once (under a lock, since CTest runs tests in
# parallel) and reused; it lives beside the build, never in $HOME.
set -euo pipefail
export WINEARCH=win32
if [ "${1:-}" = --win64 ]; then
  WINEARCH=win64
  shift
fi
export WINEPREFIX="$1"
shift
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
mkdir -p "$(dirname "$WINEPREFIX")"
(
  flock 9
  if [ ! -f "$WINEPREFIX/.tovel-ready" ]; then
    rm -rf "$WINEPREFIX"
    DISPLAY= wineboot -i >/dev/null 2>&1 || true
    wineserver -w || true
    touch "$WINEPREFIX/.tovel-ready"
  fi
) 9>"$WINEPREFIX.lock"
exec wine "$@"

#!/usr/bin/env bash
# Usage: wine-run.sh PREFIX PROGRAM [ARGS...]
# Runs a Windows program under 32-bit Wine in the build's own prefix.
# The prefix is created once (under a lock, since CTest runs tests in
# parallel) and reused; it lives beside the build, never in $HOME.
set -euo pipefail
export WINEPREFIX="$1"
shift
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEARCH=win32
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

#!/usr/bin/env bash
# Usage: wine-run.sh [--win64] PREFIX PROGRAM [ARGS...]
# Runs a Windows program under Wine in the build's own prefix: a 32-bit
# prefix, or with --win64 a 64-bit one (which runs 64-bit programs).
# The prefix is created once (under a lock, since CTest runs tests in
# parallel) and reused; it lives beside the build, never in $HOME.
#
# Wine itself now and then crashes: it fails to start a program at all (the
# process dies before the program's own code has written anything, and
# Wine's loader says so on stderr), or its own process is killed by a signal
# (SIGSEGV, SIGBUS, SIGABRT), also after the program has done all its work.
# Such a run is repeated once. A crash of the program itself is not one of
# them: Wine turns it into a Windows exception, which its debugger reports
# and which ends the program with the exception's code, not by a signal. A
# start-up failure is told apart by all of:
#   - a failing exit status;
#   - nothing of the program's on stdout: it is empty or holds only the crash
#     report of Wine's debugger ("Unhandled exception: ..."), while every
#     program run here writes a first line as soon as its main() runs
#     (GoogleTest's "Running main() from ...", the end-to-end driver's
#     "<group>: started");
#   - a line of Wine's own on stderr that reports a crash or a failed
#     start-up: "wine: Unhandled ... starting debugger", "wine: could not
#     load ...", "wine: failed to map ...", "preloader: ... failed to reserve
#     range", "wine client error", or "ShellExecuteEx failed: Internal
#     error" (Wine's launcher could not create the program's process: the
#     ERROR_INTERNAL_ERROR of a busy Wine; a missing file says "File not
#     found" there instead and is not repeated).
# A program run here that starts programs of its own and finds Wine failing
# to create such a process (CreateProcessW failing with ERROR_INTERNAL_ERROR,
# as Wine now and then does when busy, before the child has run) ends at once
# with status 75 and a line "wine-run: start failed: ..." on stderr
# (tests/wine_run/wine_start.h, which the test programs use): that run
# is repeated once too. This is the one place where a start is tried again:
# these two kinds of run are repeated, and every other failure, a missing
# program included, is reported as it is (tests/wine_run checks which).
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
# The marker's number goes up whenever the set-up below changes.
ready="$WINEPREFIX/.tovel-ready-2"
(
  flock 9
  if [ ! -f "$ready" ]; then
    rm -rf "$WINEPREFIX"
    DISPLAY= wineboot -i >/dev/null 2>&1 || true
    # A program that crashes gets its crash report written out and ends,
    # instead of waiting in the crash dialog of Wine's debugger on the test
    # display.
    DISPLAY= wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD \
      /d 0 /f >/dev/null 2>&1 || true
    wineserver -w || true
    touch "$ready"
  fi
) 9>"$WINEPREFIX.lock"

out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

# Runs the program once: stdout passes through as it comes (and is kept),
# stderr follows when the program has ended. Sets status.
run_once() {
  set +e
  wine "$@" 2>"$err" | tee "$out"
  status=${PIPESTATUS[0]}
  set -e
  cat "$err" >&2
}

wine_crashed() {
  # 128 + the signal that killed the wine process: SIGABRT, SIGBUS, SIGSEGV.
  case "$status" in
    134 | 135 | 139) return 0 ;;
  esac
  local first_line
  first_line=$(head -n 1 "$out")
  [ "$status" -ne 0 ] && [[ -z "$first_line" || "$first_line" == "Unhandled exception: "* ]] &&
    grep -qE '^wine: (Unhandled .*starting debugger|could not load |failed to map )|^preloader: .*failed to reserve range|wine client error|ShellExecuteEx failed: Internal error' "$err"
}

start_failed() {
  [ "$status" -eq 75 ] && grep -q '^wine-run: start failed: ' "$err"
}

run_once "$@"
if wine_crashed; then
  echo "wine-run.sh: Wine crashed running $1 (status $status); running it once more" >&2
  run_once "$@"
elif start_failed; then
  echo "wine-run.sh: Wine could not start a process of $1; running it once more" >&2
  run_once "$@"
fi
exit "$status"

#!/usr/bin/env bash
# Usage: check_wine_run.sh PROBE WORK_DIR WRAPPER [WRAPPER_ARGS...]
# Runs wine_run_probe through the Wine wrapper (cmake/wine-run.sh and its
# arguments, as the build uses it) once for each way of failing, and checks
# that the wrapper repeats exactly the runs that Wine failed to start: the
# exit status it passes on and how often the probe ran.
set -uo pipefail
probe="$1"
work="$2"
shift 2
mkdir -p "$work"

failures=0
# way                expected status   expected runs
while read -r way want_status want_runs; do
  runs_file="$work/$way.runs"
  rm -f "$runs_file"
  "$@" "$probe" "Z:$runs_file" "$way" >"$work/$way.out" 2>"$work/$way.err"
  status=$?
  runs=0
  [ -f "$runs_file" ] && runs=$(wc -l <"$runs_file")
  if [ "$status" -ne "$want_status" ] || [ "$runs" -ne "$want_runs" ]; then
    echo "FAIL: $way: status $status after $runs run(s), expected $want_status after $want_runs"
    sed 's/^/  stderr: /' "$work/$way.err"
    failures=$((failures + 1))
  else
    echo "ok: $way: status $status after $runs run(s)"
  fi
done <<'CASES'
start-failed      0   2
status-75         75  1
marker-status-1   1   1
loader-crash      0   2
crash-after-work  1   1
launcher-busy     0   2
launcher-no-file  1   1
CASES
[ "$failures" -eq 0 ]

#!/usr/bin/env bash
# screen_reader.sh PROGRAM [LOG]
# Tabs once round the calculator under the Orca screen reader and checks that
# each field and button is announced by its label as the focus reaches it,
# the empty fields too; then types a loan, presses 返済額計算 with Space and
# 元金計算 with Enter, and checks that the two results of each are spoken,
# each after its field's name, while the focus stays on the button. Runs in
# a session of its own with the accessibility bus
# (tests/support/orca_session.sh); Orca's debug log, kept in LOG when given,
# stands in for its voice (speech itself is off). Prints what Orca said.
# Exits 77 (skipped) when Orca or the accessibility bus is missing.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../support/orca_session.sh
. "$here/../support/orca_session.sh"
orca_session_enter xdotool -- "$@"
program=$1
keep_log=${2:-}

orca_session_start --disable speech --disable braille
log=$orca_log

# wait_for_line START TEXT: waits up to 15 s for a line holding TEXT at or
# after line START of the log.
wait_for_line() {
  for _ in $(seq 150); do
    tail -n "+$1" "$log" 2>/dev/null | grep -qF -- "$2" && return 0
    sleep 0.1
  done
  return 1
}
# wait_for_speech START TEXT: the same for a line of speech holding TEXT
# (Orca's event lines name the objects, and their texts, first).
wait_for_speech() {
  for _ in $(seq 150); do
    tail -n "+$1" "$log" 2>/dev/null | grep -F -- "SPEECH OUTPUT: '" | grep -qF -- "$2" && return 0
    sleep 0.1
  done
  return 1
}
lines() {
  wc -l <"$log"
}

QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >/dev/null 2>&1 &
orca_pids+=($!)

# What Orca says on reaching each control, in tab order: the first field as
# the window opens, then one Tab round back to it.
expected=(
  "元金[円] text"
  "年利[%] text"
  "年間返済回数 text"
  "総返済回数 text"
  "1回あたり返済額 text"
  "総返済額 read only text"
  "返済額計算 push button"
  "元金計算 push button"
  "終了 push button"
  "元金[円] text"
)
status=0
start=1
for i in "${!expected[@]}"; do
  if [ "$i" -gt 0 ]; then
    start=$(($(lines) + 1))
    xdotool key Tab
  fi
  if ! wait_for_line "$start" "SPEECH OUTPUT: '${expected[$i]}."; then
    echo "FAIL: after $i Tab presses Orca did not say \"${expected[$i]}\""
    status=1
    break
  fi
done

# A loan, typed from the principal field on (where the round ended): each
# press must be followed by its two results, whatever else Orca says. The
# instalment and total are the figures of README's picture of the Linux
# program; the principal is what that instalment repays.
if [ "$status" -eq 0 ]; then
  for text in 1000000 1.5 12 360; do
    xdotool type --delay 20 "$text"
    xdotool key Tab
  done
  # Each press: the keys to the button, what Orca says on arriving there,
  # the key that presses it, and the results it must then say.
  presses=(
    "Tab Tab|返済額計算 push button|space|1回あたり返済額 3451.20、総返済額 1242432.76"
    "Tab|元金計算 push button|Return|元金[円] 999999.39、総返済額 1242432.00"
  )
  for press in "${presses[@]}"; do
    IFS='|' read -r tabs button key results <<<"$press"
    start=$(($(lines) + 1))
    # shellcheck disable=SC2086
    xdotool key $tabs
    if ! wait_for_line "$start" "SPEECH OUTPUT: '$button."; then
      echo "FAIL: Orca did not say \"$button\" on the way to it"
      status=1
      break
    fi
    start=$(($(lines) + 1))
    xdotool key "$key"
    if ! wait_for_speech "$start" "$results"; then
      echo "FAIL: after $key on $button Orca did not say \"$results\""
      status=1
      break
    fi
  done
fi
echo "Orca said:"
orca_spoken | grep -v '^tab $' | sed 's/^/  /'
exit $status

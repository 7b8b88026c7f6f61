#!/usr/bin/env bash
# screen_reader.sh PROGRAM [LOG]
# Tabs once round the calculator under the Orca screen reader and checks that
# each field and button is announced by its label as the focus reaches it,
# the empty fields too; then types a loan, presses 返済額計算 with Space and
# 元金計算 with Enter, and checks that the two results of each are spoken,
# each after its field's name, while the focus stays on the button. Runs on a virtual X display (Xvfb, openbox) in a D-Bus
# session of its own with the accessibility bus; Orca's debug log, kept in LOG
# when given, stands in for its voice (speech itself is off). Prints what
# Orca said. Exits 77 (skipped) when Orca or the accessibility bus is missing.
set -uo pipefail
program=$1
keep_log=${2:-}
bus_launcher=/usr/libexec/at-spi-bus-launcher

if [ -z "${TOVEL_SCREEN_READER_SESSION:-}" ]; then
  for tool in orca dbus-run-session xvfb-run openbox xdotool script; do
    command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 77; }
  done
  [ -x "$bus_launcher" ] || { echo "SKIPPED: at-spi2-core is not installed"; exit 77; }
  exec env TOVEL_SCREEN_READER_SESSION=1 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
    dbus-run-session -- "$0" "$@"
fi

scratch=$(mktemp -d)
log="$scratch/orca.log"
pids=()
orca_terminal=""
finish() {
  # Orca first, the child of script, which reaps it and ends: a leftover
  # Orca process, even one not yet reaped, keeps the next Orca from starting.
  if [ -n "$orca_terminal" ]; then
    local orca
    orca=$(ps -o pid= --ppid "$orca_terminal" 2>/dev/null)
    # shellcheck disable=SC2086
    [ -n "$orca" ] && kill -9 $orca 2>/dev/null
    wait "$orca_terminal" 2>/dev/null
  fi
  kill "${pids[@]}" 2>/dev/null
  wait "${pids[@]}" 2>/dev/null
  [ -n "$keep_log" ] && cp "$log" "$keep_log" 2>/dev/null
  rm -rf "$scratch"
}
trap finish EXIT
# Orca runs once per user: another one (another run of this test, say) must
# end first.
for _ in $(seq 100); do
  pgrep -u "$(id -u)" -x orca >/dev/null || break
  sleep 0.1
done
if pgrep -u "$(id -u)" -x orca >/dev/null; then
  echo "SKIPPED: another Orca is running for this user, and Orca runs once per user"
  exit 77
fi
# The settings of Orca and of the program in the scratch home.
export HOME="$scratch" XDG_RUNTIME_DIR="$scratch"

"$bus_launcher" --launch-immediately >/dev/null 2>&1 &
pids+=($!)
openbox >/dev/null 2>&1 &
pids+=($!)
# Orca and the program find the accessibility bus through the session bus.
for _ in $(seq 100); do
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>&1 && break
  sleep 0.1
done
# Orca writes its debug log to a terminal line by line (to a file only in
# large blocks): script gives it one and copies it to the log as it comes.
# Its messages in English, as the expected texts below are.
LC_ALL=C.UTF-8 LANGUAGE= script -qfc \
  "orca --disable speech --disable braille --debug-file=/dev/tty" "$log" </dev/null >/dev/null 2>&1 &
orca_terminal=$!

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
spoken() {
  sed -n "s/^.* - SPEECH OUTPUT: '\(.*\)' *{'established.*$/\1/p" "$log" | grep -v '^tab $'
}
lines() {
  wc -l <"$log"
}

wait_for_line 1 "ORCA: Starting registry" || { echo "FAIL: Orca did not start"; exit 1; }
QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >/dev/null 2>&1 &
app=$!
pids+=("$app")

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
spoken | sed 's/^/  /'
exit $status

#!/usr/bin/env bash
# screen_reader.sh ENGINE [LOG]
# The page under the Orca screen reader, in a browser window (chromium or
# firefox) on a virtual X display (Xvfb, openbox) in a D-Bus session of its
# own with the accessibility bus, driven by real X key events (xdotool):
# checks that a result is spoken when a button is pressed with Space and
# again, the same words, when it is pressed again with Enter, and that the
# ended screen is spoken when Escape ends the dialog (screen_reader.mjs).
# Orca's debug log, kept in LOG when given, stands in for its voice: Orca
# speaks to no speech server. Prints what Orca said. Exits 77 (skipped) when
# a tool or the accessibility bus is missing, or another Orca is running.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
engine=$1
keep_log=${2:-}
bus_launcher=/usr/libexec/at-spi-bus-launcher

if [ -z "${TOVEL_SCREEN_READER_SESSION:-}" ]; then
  for tool in orca dbus-run-session xvfb-run openbox xdotool script node; do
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
for _ in $(seq 300); do
  pgrep -u "$(id -u)" -x orca >/dev/null || break
  sleep 0.1
done
if pgrep -u "$(id -u)" -x orca >/dev/null; then
  echo "SKIPPED: another Orca is running for this user, and Orca runs once per user"
  exit 77
fi
# The settings of Orca and of the browser in the scratch home. Orca's own:
# speech on, so that what it would say is logged, but no speech server.
export HOME="$scratch" XDG_RUNTIME_DIR="$scratch"
mkdir -p "$HOME/.local/share/orca"
cat >"$HOME/.local/share/orca/user-settings.conf" <<'JSON'
{"general": {"enableSpeech": true, "speechServerFactory": "none",
             "speechFactoryModules": []},
 "profiles": {"default": {"profile": ["Default", "default"], "pronunciations": {},
                          "keybindings": {}}},
 "pronunciations": {}, "keybindings": {}}
JSON

"$bus_launcher" --launch-immediately >/dev/null 2>&1 &
pids+=($!)
openbox >/dev/null 2>&1 &
pids+=($!)
# Orca and the browser find the accessibility bus through the session bus.
for _ in $(seq 100); do
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>&1 && break
  sleep 0.1
done
# Orca writes its debug log to a terminal line by line (to a file only in
# large blocks): script gives it one and copies it to the log as it comes.
# Its messages in English, as the expected texts are.
LC_ALL=C.UTF-8 LANGUAGE= script -qfc \
  "orca --disable braille --debug-file=/dev/tty" "$log" </dev/null >/dev/null 2>&1 &
orca_terminal=$!
for _ in $(seq 150); do
  grep -qF "ORCA: Starting registry" "$log" 2>/dev/null && break
  sleep 0.1
done
grep -qF "ORCA: Starting registry" "$log" 2>/dev/null || { echo "FAIL: Orca did not start"; exit 1; }

TOVEL_ORCA_LOG="$log" node "$here/screen_reader.mjs" "$engine"
status=$?
echo "Orca said:"
sed -n "s/^.* - SPEECH OUTPUT: '\(.*\)' *{'established.*$/\1/p" "$log" | sed 's/^/  /'
exit $status

# Sourced by the screen-reader tests (tests/qt/screen_reader.sh,
# tests/web/screen_reader.sh): the Orca screen reader in a session of its
# own, on a virtual X display (Xvfb, openbox) with a D-Bus session and the
# accessibility bus, its debug log standing in for its voice.
#
#   orca_session_enter TOOL... -- ARGS...  re-runs the calling script with
#       ARGS inside such a session, unless it already runs in one; exits 77
#       (skipped) when Orca, a TOOL or the accessibility bus is missing
#   orca_session_start ORCA_OPTION...  starts the bus, the window manager
#       and Orca with those options and, when $orca_settings is set, those
#       settings (Orca's user-settings.conf), its log in $orca_log (line by line);
#       everything started goes when the script exits (LOG in $keep_log, if
#       set, keeps the log). Exits 77 when another Orca runs for this user,
#       1 when Orca does not start.
#   orca_spoken  prints what Orca has said, a line each

orca_bus_launcher=/usr/libexec/at-spi-bus-launcher

orca_session_enter() {
  local tool
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    command -v "$1" >/dev/null || { echo "SKIPPED: $1 is not installed"; exit 77; }
    shift
  done
  shift
  if [ -n "${TOVEL_SCREEN_READER_SESSION:-}" ]; then
    return
  fi
  for tool in orca dbus-run-session xvfb-run openbox script; do
    command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 77; }
  done
  [ -x "$orca_bus_launcher" ] || { echo "SKIPPED: at-spi2-core is not installed"; exit 77; }
  exec env TOVEL_SCREEN_READER_SESSION=1 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
    dbus-run-session -- "$0" "$@"
}

orca_session_finish() {
  # Orca first, the child of script, which reaps it and ends: a leftover
  # Orca process, even one not yet reaped, keeps the next Orca from starting.
  if [ -n "$orca_terminal" ]; then
    local orca
    orca=$(ps -o pid= --ppid "$orca_terminal" 2>/dev/null)
    # shellcheck disable=SC2086
    [ -n "$orca" ] && kill -9 $orca 2>/dev/null
    wait "$orca_terminal" 2>/dev/null
  fi
  kill "${orca_pids[@]}" 2>/dev/null
  wait "${orca_pids[@]}" 2>/dev/null
  [ -n "${keep_log:-}" ] && cp "$orca_log" "$keep_log" 2>/dev/null
  rm -rf "$orca_scratch"
}

orca_session_start() {
  orca_scratch=$(mktemp -d)
  orca_log="$orca_scratch/orca.log"
  orca_pids=()
  orca_terminal=""
  trap orca_session_finish EXIT
  # Orca runs once per user: another one (another run of a screen-reader
  # test, say) must end first.
  for _ in $(seq 300); do
    pgrep -u "$(id -u)" -x orca >/dev/null || break
    sleep 0.1
  done
  if pgrep -u "$(id -u)" -x orca >/dev/null; then
    echo "SKIPPED: another Orca is running for this user, and Orca runs once per user"
    exit 77
  fi
  # The settings of Orca and of the program in the scratch home.
  export HOME="$orca_scratch" XDG_RUNTIME_DIR="$orca_scratch"
  if [ -n "${orca_settings:-}" ]; then
    mkdir -p "$HOME/.local/share/orca"
    printf '%s\n' "$orca_settings" >"$HOME/.local/share/orca/user-settings.conf"
  fi

  "$orca_bus_launcher" --launch-immediately >/dev/null 2>&1 &
  orca_pids+=($!)
  openbox >/dev/null 2>&1 &
  orca_pids+=($!)
  # Orca and the program find the accessibility bus through the session bus.
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
      >/dev/null 2>&1 && break
    sleep 0.1
  done
  # Orca writes its debug log to a terminal line by line (to a file only in
  # large blocks): script gives it one and copies it to the log as it comes.
  # Its messages in English, as the tests' expected texts are.
  LC_ALL=C.UTF-8 LANGUAGE= script -qfc "orca $* --debug-file=/dev/tty" "$orca_log" \
    </dev/null >/dev/null 2>&1 &
  orca_terminal=$!
  for _ in $(seq 150); do
    grep -qF "ORCA: Starting registry" "$orca_log" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "FAIL: Orca did not start"
  exit 1
}

orca_spoken() {
  sed -n "s/^.* - SPEECH OUTPUT: '\(.*\)' *{'established.*$/\1/p" "$orca_log"
}

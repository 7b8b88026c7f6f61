# shellcheck shell=bash
# Sourced by the tests that run the desktop program under a real window
# manager: a scratch home of their own, removed at the end with everything
# started here, wait_for, and start_openbox. The caller sets pid to the
# program it starts, so that stop_session ends it too.
scratch=$(mktemp -d)
server="" wm="" pid=""
# Ends the program, the window manager and the X server, in that order.
stop_session() {
  kill $pid $wm $server 2>/dev/null
  wait 2>/dev/null
  pid="" wm="" server=""
}
trap 'stop_session; rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime"

# Waits up to 30 s for a command to succeed: a loaded machine (a CI runner
# with two cores, or builds beside the tests) can take seconds to start
# openbox or map a window.
wait_for() {
  for _ in $(seq 300); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# start_openbox WxH: a virtual X display of that size with openbox managing
# it, named in DISPLAY.
start_openbox() {
  # The server picks a free display itself and writes its number to fd 3,
  # into a file of this size's own: an earlier server's number must not be
  # taken for it before it has written its own.
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$scratch/display-$1" 2>/dev/null &
  server=$!
  wait_for test -s "$scratch/display-$1" || { echo "FAIL: Xvfb did not start"; exit 1; }
  DISPLAY=":$(cat "$scratch/display-$1")"
  export DISPLAY
  openbox >/dev/null 2>&1 &
  wm=$!
  wait_for sh -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'" ||
    { echo "FAIL: openbox did not start"; exit 1; }
}

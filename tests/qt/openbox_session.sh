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
# it, named in DISPLAY. Servers that other tests start at the same moment
# race for display numbers, and now and then the one this server was given
# is not its own for long (openbox then fails to open the display). So a
# start counts only when the display's sockets are this server's and
# openbox is up and managing the root; otherwise both are stopped and
# started again, up to three times.
start_openbox() {
  for attempt in 1 2 3; do
    if try_openbox "$1"; then
      return 0
    fi
    echo "note: the X server or openbox did not come up at $1 (attempt $attempt)"
    kill $wm $server 2>/dev/null
    wait $wm $server 2>/dev/null
    wm="" server=""
  done
  echo "FAIL: openbox did not start"
  exit 1
}

# owns_display PID N: true when every socket listening under display N's
# names (the abstract one, which clients try first, and the file in
# /tmp/.X11-unix) is one of process PID's, and there is at least one. A
# server started with -displayfd writes no lock file, so the sockets are
# what tells whose display it is.
owns_display() {
  local inode found=1
  for inode in $(awk -v n="$2" '$6 == "01" && ($8 == "@/tmp/.X11-unix/X" n || $8 == "/tmp/.X11-unix/X" n) {print $7}' /proc/net/unix); do
    holds_socket "$1" "$inode" || return 1
    found=0
  done
  return $found
}

# holds_socket PID INODE: true when one of process PID's descriptors is the
# socket with that inode.
holds_socket() {
  local fd
  for fd in "/proc/$1/fd/"*; do
    [ "$(readlink "$fd" 2>/dev/null)" = "socket:[$2]" ] && return 0
  done
  return 1
}

# One attempt of start_openbox; fails rather than waits out a server or a
# window manager that has already ended.
try_openbox() {
  # The server picks a free display itself and writes its number to fd 3,
  # into a file of this attempt's own: an earlier server's number must not
  # be taken for it before it has written its own.
  local number_file="$scratch/display-$1-$attempt"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$number_file" 2>/dev/null &
  server=$!
  wait_for sh -c "test -s '$number_file' || ! kill -0 $server" && test -s "$number_file" || return 1
  DISPLAY=":$(cat "$number_file")"
  export DISPLAY
  owns_display "$server" "${DISPLAY#:}" || return 1
  openbox >/dev/null 2>&1 &
  wm=$!
  wait_for sh -c "! kill -0 $wm || xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'" &&
    kill -0 "$wm" 2>/dev/null &&
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

#!/usr/bin/env bash
# framed_window.sh <tovel> <desktop-entry>
# Starts the desktop program under a real window manager (openbox on a
# virtual X display) at two screen sizes and checks that the whole frame, as
# the window manager drew it, is centred on the screen, and that WM_CLASS
# names the class that the desktop entry's StartupWMClass says. Exits 77
# (skipped) when Xvfb, openbox or the X tools are missing.
set -u
program=$1
entry=$2
for tool in Xvfb openbox xdotool xwininfo xprop; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed"
    exit 77
  fi
done
scratch=$(mktemp -d)
server="" wm="" pid=""
cleanup() {
  kill $pid $wm $server 2>/dev/null
  wait 2>/dev/null
}
trap 'cleanup; rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime"
want_class=$(sed -n 's/^StartupWMClass=//p' "$entry")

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

failed=0
for size in 1280x800 1024x768; do
  # The server picks a free display itself and writes its number to fd 3,
  # into a file of this size's own: the previous server's number must not be
  # taken for it before it has written its own.
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$scratch/display-$size" 2>/dev/null &
  server=$!
  wait_for test -s "$scratch/display-$size" || { echo "FAIL: Xvfb did not start"; exit 1; }
  export DISPLAY=":$(cat "$scratch/display-$size")"
  openbox >/dev/null 2>&1 &
  wm=$!
  wait_for sh -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'" ||
    { echo "FAIL: openbox did not start"; exit 1; }

  QT_QPA_PLATFORM=xcb "$program" 2>/dev/null &
  pid=$!
  wait_for sh -c "xdotool search --onlyvisible --pid $pid --name '^Tovel\$'" ||
    { echo "FAIL: the window did not appear at $size"; exit 1; }
  window=$(xdotool search --onlyvisible --pid "$pid" --name '^Tovel$' | head -1)
  # Managed once openbox has set the extents of the frame on it.
  wait_for sh -c "xprop -id $window _NET_FRAME_EXTENTS | grep -q ' = '"
  frame=$(xwininfo -tree -id "$window" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
  read -r x y w h < <(xwininfo -id "$frame" |
    awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
         /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
  screen_w=${size%x*}
  screen_h=${size#*x}
  # Twice the frame's centre against twice the screen's: at most one apart.
  dx=$((2 * x + w - screen_w))
  dy=$((2 * y + h - screen_h))
  echo "$size: frame ${w}x${h} at $x,$y, centre $(((2 * x + w) / 2)).$((5 * ((2 * x + w) % 2))),$(((2 * y + h) / 2)).$((5 * ((2 * y + h) % 2)))"
  if [ "$w" -le 1 ] || [ "${dx#-}" -gt 1 ] || [ "${dy#-}" -gt 1 ]; then
    echo "FAIL: the frame is not centred on the $size screen"
    failed=1
  fi
  class=$(xprop -id "$window" WM_CLASS | sed -n 's/.*= "[^"]*", "\([^"]*\)"$/\1/p')
  if [ -z "$want_class" ] || [ "$class" != "$want_class" ]; then
    echo "FAIL: WM_CLASS class is '$class', the desktop entry's StartupWMClass '$want_class'"
    failed=1
  fi
  cleanup
  pid="" wm="" server=""
done
[ "$failed" -eq 0 ] && echo "the frame was centred and WM_CLASS matched the desktop entry"
exit "$failed"

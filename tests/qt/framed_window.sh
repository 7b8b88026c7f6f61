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
# shellcheck source=openbox_session.sh
. "$(dirname "$0")/openbox_session.sh"
want_class=$(sed -n 's/^StartupWMClass=//p' "$entry")

# Reads the frame around $window (x, y, w, h) and sets dx and dy, twice the
# frame's centre less the screen's; true when both are at most one.
frame_centred() {
  local frame
  frame=$(xwininfo -tree -id "$window" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
  read -r x y w h < <(xwininfo -id "$frame" |
    awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
         /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
  dx=$((2 * x + w - screen_w))
  dy=$((2 * y + h - screen_h))
  [ "$w" -gt 1 ] && [ "${dx#-}" -le 1 ] && [ "${dy#-}" -le 1 ]
}

failed=0
for size in 1280x800 1024x768; do
  start_openbox "$size"

  QT_QPA_PLATFORM=xcb "$program" 2>/dev/null &
  pid=$!
  wait_for sh -c "xdotool search --onlyvisible --pid $pid --name '^Tovel\$'" ||
    { echo "FAIL: the window did not appear at $size"; exit 1; }
  window=$(xdotool search --onlyvisible --pid "$pid" --name '^Tovel$' | head -1)
  # Managed once openbox has set the extents of the frame on it.
  wait_for sh -c "xprop -id $window _NET_FRAME_EXTENTS | grep -q ' = '"
  screen_w=${size%x*}
  screen_h=${size#*x}
  # The program places its window once the frame's extents are known, so
  # the frame may still move for a moment after it is managed: it must be
  # centred within the wait, and what is reported is where it came to rest.
  wait_for frame_centred
  frame_centred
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
  stop_session
done
[ "$failed" -eq 0 ] && echo "the frame was centred and WM_CLASS matched the desktop entry"
exit "$failed"

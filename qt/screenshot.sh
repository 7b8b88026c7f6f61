#!/usr/bin/env bash
# Retakes docs/linux-dialog.png: starts the built desktop program on a virtual
# X display (Xvfb) under the openbox window manager, types a loan into it,
# presses "返済額計算" and takes a picture of the window with its frame, as a
# user sees it.
#   qt/screenshot.sh [build-dir] [output.png] [principal]
# (the principal typed is 1000000 unless given: 1e20 shows how a result
# wider than its field is shown).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/linux}
out=${2:-docs/linux-dialog.png}
principal=${3:-1000000}
program="$build/qt/tovel"
[ -x "$program" ] || { echo "no program at $program: build the tovel target first" >&2; exit 1; }
command -v openbox >/dev/null || { echo "openbox is not installed (apt-get install openbox)" >&2; exit 1; }

if [ -z "${TOVEL_SCREENSHOT_DISPLAY:-}" ]; then
  exec env TOVEL_SCREENSHOT_DISPLAY=1 timeout 60 \
    xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96 -nolisten tcp" "$0" "$build" "$out" "$principal"
fi

scratch=$(mktemp -d)
pid=""
trap 'kill $pid $wm 2>/dev/null || true; rm -rf "$scratch"' EXIT
HOME="$scratch" openbox >/dev/null 2>&1 &
wm=$!
# openbox sets _NET_SUPPORTING_WM_CHECK on the root window once it manages it.
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
HOME="$scratch" "$program" &
pid=$!
window=""
for _ in $(seq 50); do
  window=$(xdotool search --onlyvisible --pid "$pid" --name '^Tovel$' 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "the window did not appear" >&2; exit 1; }
sleep 0.5
# The frame is the window manager's window around the program's.
frame=$(xwininfo -tree -id "$window" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
if [ -z "$frame" ] || xwininfo -id "$frame" | grep -q 'root window'; then
  echo "the window has no frame: is openbox running?" >&2
  exit 1
fi
xdotool windowfocus --sync "$window"
# The focus starts in the principal field; Tab walks the fields in order.
xdotool type --delay 20 "$principal"
for text in 1.5 12 360; do
  xdotool key Tab
  xdotool type --delay 20 "$text"
done
# Three more tabs reach "返済額計算" (instalment, total, then the button).
xdotool key Tab Tab Tab space
sleep 0.5
import -window "$frame" "$out"
echo "wrote $out"

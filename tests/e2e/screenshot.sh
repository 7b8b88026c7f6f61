#!/usr/bin/env bash
# Usage: tests/e2e/screenshot.sh [BUILD_DIR] [OUTPUT.png] [DPI]
# Retakes the picture of the running calculator for the README: Tovel.exe of
# a windows build (default build/windows) under Wine on a virtual X display,
# Japanese locale, at the display scaling DPI (default 96; 144 is 150 %), in
# a Wine prefix of its own. The openbox window manager frames the window, as
# a desktop would: the picture is of the frame with the window in it.
# Default output: docs/windows-dialog.png, at another DPI
# docs/windows-dialog-<DPI>dpi.png.
set -euo pipefail
cd "$(dirname "$0")/../.."
build="$(realpath "${1:-build/windows}")"
dpi="${3:-96}"
default_out=docs/windows-dialog.png
[ "$dpi" = 96 ] || default_out="docs/windows-dialog-${dpi}dpi.png"
out="$(realpath -m "${2:-$default_out}")"
exe="$build/app/Tovel.exe"
[ -f "$exe" ] || { echo "no $exe: build the windows preset first" >&2; exit 1; }
command -v openbox >/dev/null || { echo "openbox is not installed (apt-get install openbox)" >&2; exit 1; }

if [ -z "${TOVEL_SCREENSHOT_INNER:-}" ]; then
  export TOVEL_SCREENSHOT_INNER=1
  exec timeout 300 xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$build" "$out" "$dpi"
fi

export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
prefix="$build/wineprefix-screenshot"
run() { "$PWD/cmake/wine-run.sh" "$prefix" "$@"; }
# The window manager manages and decorates Wine's windows (a prefix from an
# earlier version of this script had that turned off).
run reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d Y /f >/dev/null 2>&1
run reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d Y /f >/dev/null 2>&1
# Wine takes the display's DPI from here (winecfg's "Screen resolution").
run reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1

scratch=$(mktemp -d)
HOME="$scratch" openbox >/dev/null 2>&1 &
wm=$!
app=""
trap 'kill $app $wm 2>/dev/null || true; WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
      rm -rf "$scratch"' EXIT
# openbox sets _NET_SUPPORTING_WM_CHECK on the root window once it manages it.
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

timeout 60 "$PWD/cmake/wine-run.sh" "$prefix" "$exe" >/dev/null 2>&1 &
app=$!

window=""
for _ in $(seq 150); do
  window=$(xdotool search --onlyvisible --name '^Tovel$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { echo "the calculator's window did not appear" >&2; exit 1; }
# The frame is the window manager's window around the program's, once it
# manages the window (it sets the frame's extents then).
for _ in $(seq 100); do
  xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -q ' = ' && break
  sleep 0.1
done
frame=$(xwininfo -tree -id "$window" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
if [ -z "$frame" ] || xwininfo -id "$frame" | grep -q 'root window'; then
  echo "the window has no frame: is openbox running?" >&2
  exit 1
fi
sleep 1  # let it paint
import -window "$frame" "$out"
echo "wrote $out"

#!/usr/bin/env bash
# Usage: tests/e2e/screenshot.sh [BUILD_DIR] [OUTPUT.png] [DPI]
# Retakes the picture of the running calculator for the README: Tovel.exe of
# a windows build (default build/windows) under Wine on a virtual X display,
# Japanese locale, at the display scaling DPI (default 96; 144 is 150 %), in
# a Wine prefix of its own where Wine draws the window's frame and caption
# itself (no window manager runs on the virtual display).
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

if [ -z "${TOVEL_SCREENSHOT_INNER:-}" ]; then
  export TOVEL_SCREENSHOT_INNER=1
  exec timeout 300 xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$build" "$out" "$dpi"
fi

export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
prefix="$build/wineprefix-screenshot"
run() { "$PWD/cmake/wine-run.sh" "$prefix" "$@"; }
run reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
# Wine takes the display's DPI from here (winecfg's "Screen resolution").
run reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1

timeout 60 "$PWD/cmake/wine-run.sh" "$prefix" "$exe" >/dev/null 2>&1 &
app=$!
trap 'kill "$app" 2>/dev/null || true; WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true' EXIT

window=""
for _ in $(seq 150); do
  window=$(xdotool search --name '^Tovel$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { echo "the calculator's window did not appear" >&2; exit 1; }
sleep 1  # let it paint
import -window "$window" "$out"
echo "wrote $out"

#!/usr/bin/env bash
# Builds the Linux desktop program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" --target tovel

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'MSG'
No graphical display is available (neither DISPLAY nor WAYLAND_DISPLAY is set),
so the calculator cannot open its window here. Run this command in a terminal
of a desktop session, or over SSH with X forwarding (ssh -X), so that DISPLAY
is set. Without any screen, a virtual X display still runs it (nobody sees the
window there; qt/screenshot.sh takes a picture of it):
  xvfb-run -a scripts/run.sh
MSG
  exit 1
fi
exec build/linux/qt/tovel "$@"

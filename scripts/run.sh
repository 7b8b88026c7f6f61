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
so the calculator cannot open its window here. Run this command from a desktop
session, or start it on a virtual display:
  xvfb-run -a scripts/run.sh
MSG
  exit 1
fi
exec build/linux/qt/tovel "$@"

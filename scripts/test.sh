#!/usr/bin/env bash
# Builds everything and runs every test: installs what is missing, then for
# each build (GCC with the Qt program and benchmarks; Clang with the fuzzers;
# Clang with AddressSanitizer and UndefinedBehaviorSanitizer; the 32-bit
# Windows cross build, whose tests run under Wine on a virtual X display; the
# core for 64-bit Arm Linux under qemu-user and for 64-bit Windows under
# 64-bit Wine; the core for WebAssembly under node, with the page tovel.html
# tested in Chromium, Firefox ESR and WebKit) configures, builds and runs
# CTest. Stops at the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(linux clang sanitize windows aarch64 windows64 wasm)

for preset in "${presets[@]}"; do
  echo "=== $preset: configure, build, test"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  if [ "$preset" = windows ] || [ "$preset" = windows64 ]; then
    # Wine needs an X server for windows; the console tests do not mind it.
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
      ctest --preset "$preset"
  else
    ctest --preset "$preset"
  fi
done
echo "=== all builds passed"

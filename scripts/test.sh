#!/usr/bin/env bash
# Builds everything and runs every test: installs what is missing, then for
# each build (GCC with the Qt program and benchmarks; Clang with the fuzzers;
# Clang with AddressSanitizer and UndefinedBehaviorSanitizer; the 32-bit
# Windows cross build, whose tests run under Wine on a virtual X display; the
# core for 64-bit Arm Linux under qemu-user and for 64-bit Windows under
# 64-bit Wine; the core for WebAssembly under node, with the page tovel.html
# tested in Chromium, Firefox ESR and WebKit) configures, builds and runs
# CTest. Stops at the first failure.
#
# A full run needs about 6 GB of disk for its builds (each Wine prefix alone
# takes 0.6 to 1.3 GB). Under CI (CI=true) each build's tree is removed once
# its tests have passed, so that a run needs the disk of its largest build
# only. When a build fails, the space left on the disk is printed with it: a
# full disk shows itself as failures of other kinds (Wine cannot open a
# program, a compiler's output is cut short).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(linux clang sanitize windows aarch64 windows64 wasm)

# Prints how much of the disk under the builds is free, in MB.
free_mb() {
  df -Pm . | awk 'NR == 2 { print $4 }'
}

failed() {
  echo "=== $preset failed; $(free_mb) MB free on the disk of the builds" >&2
}

for preset in "${presets[@]}"; do
  echo "=== $preset: configure, build, test ($(free_mb) MB free)"
  trap failed ERR
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  if [ "$preset" = windows ] || [ "$preset" = windows64 ]; then
    # Wine needs an X server for windows; the console tests do not mind it.
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
      ctest --preset "$preset"
  else
    ctest --preset "$preset"
  fi
  trap - ERR
  if [ "${CI:-}" = true ]; then
    # Wine's servers outlive the tests by a few seconds and write into their
    # prefixes meanwhile: they are stopped first. The tree not going is
    # said, and fails nothing.
    for prefix in "build/$preset"/wineprefix*/; do
      if [ -d "$prefix" ]; then
        WINEPREFIX="$(realpath "$prefix")" wineserver -k 2>/dev/null || true
        WINEPREFIX="$(realpath "$prefix")" wineserver -w 2>/dev/null || true
      fi
    done
    rm -rf "build/$preset" || echo "=== build/$preset could not be removed" >&2
  fi
done
echo "=== all builds passed"

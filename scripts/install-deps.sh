#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing Tovel needs, when
# they are missing, and the Japanese locale that Wine's code page 932 comes
# from. Does nothing on a machine that has everything already.
set -euo pipefail

packages=(
  cmake make g++ clang llvm libclang-rt-14-dev
  libgtest-dev googletest libbenchmark-dev
  libfast-float-dev
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
  g++-aarch64-linux-gnu qemu-user
  wine wine32:i386 wine64
  xvfb xauth xdotool x11-utils imagemagick openbox orca
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
  fonts-ipafont-gothic locales dpkg-dev file
  appstream desktop-file-utils lintian groff-base
  clang-19 lld-19 llvm-19 libc++-19-dev-wasm32 libc++abi-19-dev-wasm32
  libclang-rt-19-dev-wasm32 wasi-libc wabt chromium firefox-esr webkit2gtk-driver
  nlohmann-json3-dev
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
  fi
  # Another install on the machine (a second build, the system's own) holds
  # dpkg's lock for a while: wait for it rather than fail.
  as_root apt-get -o DPkg::Lock::Timeout=600 update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    "${missing[@]}" </dev/null
fi

# Wine takes its ANSI code page from the locale: ja_JP.UTF-8 gives 932.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  as_root sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  as_root locale-gen >/dev/null
fi

# The WebAssembly build runs its tests under node's WASI and drives Chromium
# from node. node and npm come with the machine, not from this list (Debian
# 12's npm package conflicts with the node installed there): say so plainly
# when either is missing or node is too old for its WASI (18 or later).
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "install-deps.sh: node and npm are needed for the wasm build and the browser tests;" \
       "install node 18 or later with its npm" >&2
  exit 1
fi
if [ "$(node -p 'parseInt(process.versions.node)')" -lt 18 ]; then
  echo "install-deps.sh: node $(node --version) is too old; the wasm build needs node 18 or later" >&2
  exit 1
fi

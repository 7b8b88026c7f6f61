#!/usr/bin/env bash
# Starts the desktop program on the offscreen platform with arguments that it
# must ignore (Qt's own options among them) and an empty home directory. It
# must still be running its dialog after a few seconds, and have written
# nothing to the home directory.
set -u
program=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"

HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=offscreen \
  timeout 3 "$program" --help -reverse -style windows -stylesheet "$scratch/none.qss" extra
status=$?
if [ "$status" -ne 124 ]; then
  echo "FAIL: the program ended by itself with status $status instead of showing its dialog"
  exit 1
fi
written=$(find "$scratch/home" -mindepth 1)
if [ -n "$written" ]; then
  echo "FAIL: the program wrote to the home directory:"
  echo "$written"
  exit 1
fi
echo "the program ran its dialog and wrote nothing"

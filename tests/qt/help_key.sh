#!/usr/bin/env bash
# help_key.sh <tovel> <help document>
# Presses F1 in the desktop program as it is built, with no tovel.HLP beside
# it, under a window manager (openbox on a virtual X display) and with a
# stand-in for xdg-open first on PATH. F1 must hand the stand-in the
# installed help, found from the program's own folder: a copy of the help
# document at .../share/help/C/tovel/index.html. A stand-in that reports
# failure must bring up the failure message, a second window of the program.
# Exits 77 (skipped) when Xvfb, openbox or the X tools are missing.
set -u
program=$1
document=$2
for tool in Xvfb openbox xdotool xprop; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed"
    exit 77
  fi
done
name=$(basename "$program")
help_file="$(dirname "$program")/${name%.*}.HLP"
if [ -e "$help_file" ]; then
  echo "SKIPPED: $help_file exists, and F1 would open it first"
  exit 77
fi
# shellcheck source=openbox_session.sh
. "$(dirname "$0")/openbox_session.sh"
mkdir -p "$scratch/bin"
start_openbox 1024x768

# press_f1 STATUS: starts the program with a stand-in opener that writes its
# arguments, one a line, to $scratch/opened and exits with STATUS; presses F1
# once the window is there and waits for the stand-in to have run.
press_f1() {
  rm -f "$scratch/opened"
  printf '#!/bin/sh\nprintf "%%s\\n" "$@" >> "%s"\nexit %s\n' "$scratch/opened" "$1" \
    >"$scratch/bin/xdg-open"
  chmod +x "$scratch/bin/xdg-open"
  PATH="$scratch/bin:$PATH" QT_QPA_PLATFORM=xcb "$program" 2>/dev/null &
  pid=$!
  wait_for sh -c "xdotool search --onlyvisible --pid $pid --name '^Tovel\$'" ||
    { echo "FAIL: the window did not appear"; exit 1; }
  window=$(xdotool search --onlyvisible --pid "$pid" --name '^Tovel$' | head -1)
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
  xdotool key F1
  wait_for test -s "$scratch/opened" || { echo "FAIL: F1 started no opener"; exit 1; }
}

failed=0
press_f1 0
mapfile -t opened <"$scratch/opened"
echo "F1 opened: ${opened[*]}"
if [ "${#opened[@]}" -ne 1 ]; then
  echo "FAIL: the opener was given ${#opened[@]} arguments, not one path"
  failed=1
elif [[ "${opened[0]}" != /*/share/help/C/tovel/index.html ]]; then
  echo "FAIL: F1 did not open the installed help, .../share/help/C/tovel/index.html"
  failed=1
elif ! cmp -s "${opened[0]}" "$document"; then
  echo "FAIL: ${opened[0]} is not the help document $document"
  failed=1
fi
sleep 0.5
if [ "$(xdotool search --onlyvisible --pid "$pid" --name '^Tovel$' | wc -l)" -ne 1 ]; then
  echo "FAIL: help that opened still brought up a second window"
  failed=1
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

# xdg-open's status when it found no program to open the file with.
press_f1 4
if ! wait_for sh -c "[ \$(xdotool search --onlyvisible --pid $pid --name '^Tovel\$' | wc -l) -eq 2 ]"
then
  echo "FAIL: no failure message when the installed help could not be opened either"
  failed=1
else
  echo "an opener that failed: the failure message is shown"
fi
exit $failed

#!/usr/bin/env bash
# Usage: check_exe.sh OBJDUMP PROGRAM.exe [gui|console]
# The one file must run on a clean 32-bit Windows: a PE32 (i386) program for
# the GUI subsystem (or the console one) whose imports are system DLLs only
# (the C and C++ runtimes linked in, no libgcc, libstdc++ or winpthread DLL).
set -euo pipefail
objdump="$1"
exe="$2"
subsystem="${3:-gui}"
headers=$("$objdump" -p "$exe")
status=0
grep -q '^Magic[[:space:]]*010b' <<<"$headers" || { echo "FAIL: not PE32"; status=1; }
grep -q 'file format pei-i386' <<<"$headers" || { echo "FAIL: not i386"; status=1; }
if [ "$subsystem" = console ]; then
  grep -q '^Subsystem[[:space:]]*00000003' <<<"$headers" || { echo "FAIL: not a console program"; status=1; }
else
  grep -q '^Subsystem[[:space:]]*00000002' <<<"$headers" || { echo "FAIL: not a GUI program"; status=1; }
fi
while read -r dll; do
  case "${dll,,}" in
    kernel32.dll | user32.dll | gdi32.dll | msvcrt.dll) echo "imports $dll" ;;
    *) echo "FAIL: imports $dll"; status=1 ;;
  esac
done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
exit $status

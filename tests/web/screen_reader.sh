#!/usr/bin/env bash
# screen_reader.sh ENGINE [LOG]
# The page under the Orca screen reader, in a browser window (chromium or
# firefox) in a session of its own (tests/support/orca_session.sh), driven
# by real X key events (xdotool): checks that a result is spoken when a
# button is pressed with Space and again, the same words, when it is pressed
# again with Enter, and that the ended screen is spoken when Escape ends the
# dialog (screen_reader.mjs). Orca's debug log, kept in LOG when given,
# stands in for its voice: its speech is on, so that what it would say is
# logged, but it has no speech server. Prints what Orca said. Exits 77
# (skipped) when a tool or the accessibility bus is missing, or another Orca
# is running.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../support/orca_session.sh
. "$here/../support/orca_session.sh"
orca_session_enter xdotool node -- "$@"
engine=$1
keep_log=${2:-}

orca_settings='{"general": {"enableSpeech": true, "speechServerFactory": "none",
                            "speechFactoryModules": []},
                "profiles": {"default": {"profile": ["Default", "default"],
                                         "pronunciations": {}, "keybindings": {}}},
                "pronunciations": {}, "keybindings": {}}'
orca_session_start --disable braille

TOVEL_ORCA_LOG="$orca_log" node "$here/screen_reader.mjs" "$engine"
status=$?
echo "Orca said:"
orca_spoken | sed 's/^/  /'
exit $status

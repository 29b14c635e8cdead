#!/bin/sh
# Runs a command on an X server of its own, so that nothing it does (windows,
# synthetic input through XTEST) reaches the user's display: DISPLAY names a
# new Xvfb, which ends with the command. Exit status: the command's.
#
#   scripts/own-xvfb.sh command [arguments...]
set -eu
. "$(dirname "$0")/time-scale.sh"

state=$(mktemp -d)
server=
trap 'if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi; rm -rf "$state"' EXIT
# The server picks a free display number itself.
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1280x1024x24 3>"$state/display" </dev/null >"$state/log" 2>&1 &
server=$!
# Tenths of a second: the server is up in about one when quiet.
patience=$(scaled 300)
waited=0
while ! grep -q '[0-9]' "$state/display" 2>/dev/null; do
    if ! kill -0 "$server" 2>/dev/null || [ "$waited" -ge "$patience" ]; then
        echo "Xvfb did not start:" >&2
        cat "$state/log" >&2
        exit 1
    fi
    sleep 0.1
    waited=$((waited + 1))
done
DISPLAY=:$(tr -dc '0-9' <"$state/display")
export DISPLAY
"$@"

#!/bin/sh
# Runs the input soak (10,000 pointer motions and 1,000 key presses through
# XTEST) under an Xvfb of its own and prints its figures. Builds nothing:
# run `make release` first.
#
#   scripts/input-soak.sh [build folder]      (default build/release)
set -eu

build=${1:-build/release}
program=$build/benchmarks/allegro5_input_soak_benchmark
[ -x "$program" ] || { echo "no $program: run make release first" >&2; exit 1; }
program=$(realpath "$program")

state=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; rm -rf "$state"' EXIT
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$state/display" </dev/null >"$state/log" 2>&1 &
server=$!
waited=0
while ! grep -q '[0-9]' "$state/display" 2>/dev/null; do
    if ! kill -0 "$server" 2>/dev/null || [ "$waited" -ge 300 ]; then
        echo "Xvfb did not start:" >&2
        cat "$state/log" >&2
        exit 1
    fi
    sleep 0.1
    waited=$((waited + 1))
done
# The lock-trace file lands in the working folder.
cd "$state"
DISPLAY=:$(tr -dc '0-9' <display) "$program"

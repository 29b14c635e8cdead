#!/bin/sh
# Runs every benchmark program of a folder (`make bench`: the release build's),
# all on one X server of its own: some open windows and some play input
# through XTEST, which on the user's display would go to whatever has focus.
#
#   scripts/bench.sh [benchmark folder]      (default build/release/benchmarks)
set -eu

folder=$(realpath "${1:-build/release/benchmarks}")
exec "$(dirname "$0")/own-xvfb.sh" sh -c '
    for program in "$1"/*_benchmark; do
        echo "== $program"
        "$program" || exit 1
    done' bench "$folder"

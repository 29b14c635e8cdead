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

scripts=$(dirname "$(realpath "$0")")

# The lock-trace file lands in the working folder.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$scripts/own-xvfb.sh" "$program"

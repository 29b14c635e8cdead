#!/bin/sh
# `make bench` leaves the user's display alone: the benchmark that plays
# pointer and key input through XTEST, run as scripts/bench.sh runs every
# benchmark, moves nothing on the caller's display (the test's Xvfb stands for
# the user's desktop), while its input does arrive on the display it has.
#
#   bench-own-display-test.sh <scripts/bench.sh> <input soak benchmark>
set -eu

bench=$1
program=$2
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
ln -s "$program" "$folder/$(basename "$program")"

pointer() { xdotool getmouselocation --shell | grep -E '^[XY]='; }

xdotool mousemove 123 45
before=$(pointer)
if ! (cd "$folder" && sh "$bench" "$folder") >"$folder/out" 2>&1; then
    cat "$folder/out"
    echo "the benchmark failed"
    exit 1
fi
after=$(pointer)
cat "$folder/out"
grep -q "motions *10000 of *10000 arrived" "$folder/out" || { echo "the benchmark's input did not arrive"; exit 1; }
if [ "$before" != "$after" ]; then
    echo "the pointer of the caller's display moved: $(echo $before) before, $(echo $after) after"
    exit 1
fi
echo "the pointer of the caller's display stayed at $(echo $after)"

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

# xdotool also names the window under the pointer, and fails when another
# test's window goes while it asks: such a failure is asked again.
pointer() {
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        if location=$(xdotool getmouselocation --shell 2>/dev/null); then
            echo "$location" | grep -E '^[XY]='
            return 0
        fi
        sleep 0.2
    done
    echo "the pointer of the caller's display cannot be asked" >&2
    return 1
}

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

#!/bin/sh
# The scripts behind `make bench`: scripts/bench.sh fails when any benchmark
# of its folder fails, wherever it stands among them, and passes when none
# does; scripts/own-xvfb.sh gives its command the DISPLAY of the server it
# started, whether the caller had a DISPLAY or none.
#
#   bench-scripts-test.sh <scripts folder>
set -eu

scripts=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "$1"
    failures=$((failures + 1))
}

# A folder of stub benchmarks, each saying that it ran and ending with the
# status given.
stubs() {
    folder="$work/$1"
    shift
    mkdir "$folder"
    for stub in "$@"; do
        name=${stub%:*}
        printf '#!/bin/sh\necho "%s ran"\nexit %s\n' "$name" "${stub#*:}" >"$folder/${name}_benchmark"
        chmod +x "$folder/${name}_benchmark"
    done
    echo "$folder"
}

passing=$(stubs passing first:0 second:0 third:0)
if ! sh "$scripts/bench.sh" "$passing" >"$work/out" 2>&1; then
    cat "$work/out"
    fail "bench.sh failed although every benchmark passed"
fi
for ran in first second third; do
    grep -qx "$ran ran" "$work/out" || fail "bench.sh did not run the $ran benchmark"
done

for failing in first second third; do
    case $failing in
        first) folder=$(stubs "$failing" first:3 second:0 third:0) ;;
        second) folder=$(stubs "$failing" first:0 second:3 third:0) ;;
        third) folder=$(stubs "$failing" first:0 second:0 third:3) ;;
    esac
    if sh "$scripts/bench.sh" "$folder" >"$work/out" 2>&1; then
        cat "$work/out"
        fail "bench.sh passed although the $failing of three benchmarks failed"
    fi
done

# The new server's screen is 1280x1024: a command that reaches a display of
# that size reaches the new one.
geometry='test -n "${DISPLAY:-}" && xdotool getdisplaygeometry'
# As make bench and make soak start it: outside ctest, without the factor.
if ! shown=$(env -u DISPLAY -u VORPA_TEST_TIME_SCALE sh "$scripts/own-xvfb.sh" sh -c "$geometry" 2>&1) || [ "$shown" != "1280 1024" ]; then
    fail "own-xvfb.sh gave its command no display of its own when the caller had none: $shown"
fi
caller=":the-callers-display"
if ! shown=$(DISPLAY=$caller sh "$scripts/own-xvfb.sh" sh -c "test \"\$DISPLAY\" != \"$caller\" && $geometry" 2>&1) ||
    [ "$shown" != "1280 1024" ]; then
    fail "own-xvfb.sh gave its command the caller's display in place of its own: $shown"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "bench.sh and own-xvfb.sh behave"

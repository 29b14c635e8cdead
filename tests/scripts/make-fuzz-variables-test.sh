#!/bin/sh
# The variables that `make fuzz` reads (FUZZ_TARGETS, FUZZ_SECONDS,
# FUZZ_TIMEOUT) work both ways, as the README says of them: in the
# environment and on make's command line. make only prints what it would
# run (-n): nothing is installed, built or fuzzed.
#
#   make-fuzz-variables-test.sh <source folder>
set -eu

source_folder=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# planned <how the values are given> [VAR=value...] -- [make's arguments...]:
# what make would run for `make fuzz`, the values given in the environment
# before "--" and on the command line after it.
planned() {
    how=$1
    shift
    environment=""
    while [ "$1" != "--" ]; do
        environment="$environment $1"
        shift
    done
    shift
    # shellcheck disable=SC2086
    env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL -u FUZZ_TARGETS -u FUZZ_SECONDS -u FUZZ_TIMEOUT $environment \
        make --no-print-directory -s -n -C "$source_folder" BUILD="$work/build" "$@" fuzz >"$work/plan" 2>&1 || {
        cat "$work/plan"
        echo "make -n fuzz failed, the values $how"
        failures=$((failures + 1))
    }
}

expect() {
    if ! grep -q -- "$1" "$work/plan"; then
        echo "$2: make would not run '$1'; it would run:"
        cat "$work/plan"
        failures=$((failures + 1))
    fi
}

for way in environment "command line"; do
    if [ "$way" = environment ]; then
        planned "in the environment" FUZZ_TARGETS=zip FUZZ_SECONDS=7 FUZZ_TIMEOUT=3 --
    else
        planned "on the command line" -- FUZZ_TARGETS=zip FUZZ_SECONDS=7 FUZZ_TIMEOUT=3
    fi
    expect "for t in zip; do" "FUZZ_TARGETS in the $way"
    expect "max_total_time=7 " "FUZZ_SECONDS in the $way"
    expect "timeout=3 " "FUZZ_TIMEOUT in the $way"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "make fuzz takes its variables from the environment and from its command line"

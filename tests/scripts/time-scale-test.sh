#!/bin/sh
# The scripts' time factor (scripts/time-scale.sh): a limit is the whole
# number given times VORPA_TEST_TIME_SCALE when that is a whole number from
# 1, and the number itself when the factor is unset or unreadable.
#
#   time-scale-test.sh <scripts folder>
set -eu

. "$1/time-scale.sh"
failures=0

# expect <limit> <what scaled gives> <factor, or nothing for unset>
expect() {
    limit=$1
    wanted=$2
    if [ $# -gt 2 ]; then
        VORPA_TEST_TIME_SCALE=$3
        export VORPA_TEST_TIME_SCALE
        shown="\"$3\""
    else
        unset VORPA_TEST_TIME_SCALE
        shown=unset
    fi
    got=$(scaled "$limit")
    if [ "$got" != "$wanted" ]; then
        echo "scaled $limit with the factor $shown gave '$got', not $wanted"
        failures=$((failures + 1))
    fi
}

expect 60 60
expect 60 180 3
expect 300 3000 10
expect 60 60 1
expect 60 60 ""
expect 60 60 slow
expect 60 60 3x
expect 60 60 2.5
expect 60 60 0
expect 60 60 -2

if [ "$failures" -ne 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "the time factor scales every limit when set and leaves it when not"

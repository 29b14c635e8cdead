#!/bin/sh
# `make test` on a slower machine: the time factor given to make, in the
# environment or on its command line, reaches the configuration of the trees
# that test (and with it ctest's limits and each test's environment), and a
# tree is configured again when the factor changed, and only then. cmake is
# a stub here that notes its arguments and, as cmake does, writes a cache
# only when it has none, leaving one that would not change as it was;
# nothing is installed or built.
#
#   make-time-scale-test.sh <source folder>
set -eu

source_folder=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat >"$work/bin/cmake" <<'STUB'
#!/bin/sh
echo "$*" >>"$CALLS"
while [ $# -gt 0 ]; do
    if [ "$1" = "-B" ] && [ ! -e "$2/CMakeCache.txt" ]; then
        mkdir -p "$2" && echo configured >"$2/CMakeCache.txt"
    fi
    shift
done
STUB
chmod +x "$work/bin/cmake"
CALLS=$work/calls
export CALLS
failures=0

trees="debug release tsan"

# configure <what the step is> <the factor in the environment, or ""> [make's
# arguments...]: the configuration of every tree that tests, as make test
# brings it about, with no factor of the caller's around it but the one
# given; leaves the stub's calls in $work/calls.
configure() {
    step=$1
    factor=$2
    shift 2
    : >"$CALLS"
    if ! env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL -u VORPA_TEST_TIME_SCALE PATH="$work/bin:$PATH" \
        ${factor:+VORPA_TEST_TIME_SCALE=$factor} \
        make --no-print-directory -s -C "$source_folder" -o deps BUILD="$work/build" "$@" \
        $(for tree in $trees; do echo "$work/build/$tree/CMakeCache.txt"; done) >"$work/out" 2>&1; then
        cat "$work/out"
        echo "make failed $step"
        failures=$((failures + 1))
    fi
}

# Sleeps between the steps: a tree configured and a factor changed within
# the same second would look alike to a make that sees whole seconds.
expect_configured() {
    for tree in $trees; do
        if ! grep -q -- "-B $work/build/$tree .*-DVORPA_TEST_TIME_SCALE=$1\( \|\$\)" "$CALLS"; then
            echo "$2: the $tree tree was not configured with the factor $1; cmake was called with:"
            cat "$CALLS"
            failures=$((failures + 1))
        fi
    done
    sleep 1
}

expect_left() {
    if [ -s "$CALLS" ]; then
        echo "$1: a tree was configured again with the factor unchanged:"
        cat "$CALLS"
        failures=$((failures + 1))
    fi
}

configure "with the factor 3 in the environment" 3
expect_configured 3 "a new tree, the factor 3 in the environment"
configure "with the same factor" 3
expect_left "the factor 3 again"
configure "with the factor 5 on the command line" "" VORPA_TEST_TIME_SCALE=5
expect_configured 5 "the factor 5 on make's command line"
configure "without a factor" ""
expect_configured 1 "no factor after 5"
configure "again without a factor" ""
expect_left "no factor again"

if [ "$failures" -ne 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "make configures the trees with the time factor it is given"

#!/bin/sh
# One Xvfb for the display tests of one ctest run.
#
#   xvfb.sh start <state folder> <Xvfb program>   starts the server
#   xvfb.sh run   <state folder> <program...>     runs a program on it
#   xvfb.sh stop  <state folder>                  stops it
#
# ctest starts every test itself, so the parent process of this script is
# the ctest run: the state (display number, server process) is kept under
# that process's id, and two runs never see each other's server. The server
# chooses a free display number itself (-displayfd) and also ends when the
# ctest run is gone without its cleanup test.

set -eu
. "$(dirname "$0")/../../scripts/time-scale.sh"

action=$1
state_dir=$2
shift 2
run=$PPID
state=$state_dir/run-$run

case $action in
start)
    xvfb=$1
    mkdir -p "$state_dir"
    rm -f "$state.display" "$state.pid"
    # Setsid and closed outputs: ctest waits for the test's output to end,
    # not for the server. No reset when the last client leaves: a test that
    # connects while the server resets is refused.
    setsid "$xvfb" -displayfd 3 -nolisten tcp -noreset -screen 0 1280x1024x24 \
        3>"$state.display" </dev/null >"$state.log" 2>&1 &
    server=$!
    echo "$server" >"$state.pid"
    setsid sh -c 'while kill -0 "$1" 2>/dev/null; do sleep 2; done; kill "$2" 2>/dev/null' \
        watch "$run" "$server" </dev/null >/dev/null 2>&1 &
    # Tenths of a second: the server is up in about one when quiet.
    patience=$(scaled 300)
    waited=0
    while ! grep -q '[0-9]' "$state.display" 2>/dev/null; do
        if ! kill -0 "$server" 2>/dev/null || [ "$waited" -ge "$patience" ]; then
            echo "Xvfb did not start:" >&2
            cat "$state.log" >&2
            kill "$server" 2>/dev/null || true
            exit 1
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
    echo "Xvfb runs on display :$(cat "$state.display") for ctest process $run"
    ;;
run)
    if [ ! -s "$state.display" ]; then
        echo "no Xvfb for this ctest run: run the test through ctest, with its fixture" >&2
        exit 1
    fi
    DISPLAY=:$(tr -dc '0-9' <"$state.display")
    # A process ends only once each of its threads has run again, and Mesa's
    # writer of its shader cache on disk runs at the lowest priority: on a
    # loaded machine it held a program's end for seconds. The programs under
    # test go without that cache.
    MESA_SHADER_CACHE_DISABLE=true
    export DISPLAY MESA_SHADER_CACHE_DISABLE
    exec "$@"
    ;;
stop)
    if [ -s "$state.pid" ]; then
        kill "$(cat "$state.pid")" 2>/dev/null || true
    fi
    rm -f "$state.display" "$state.pid" "$state.log"
    ;;
*)
    echo "unknown action $action" >&2
    exit 2
    ;;
esac

#!/bin/sh
# Starts the client where no window system answers, "unset" (DISPLAY not
# set) or "unreachable" (DISPLAY names a server that is not there). It must
# end with a failure status after its start-up warning: not crash, not hang,
# not claim success, and say that it has no window.
. "$(dirname "$0")/../../../scripts/time-scale.sh"
program=$1
case $2 in
  unset) unset DISPLAY ;;
  unreachable) DISPLAY=:4093; export DISPLAY ;;
  *) echo "usage: $0 program unset|unreachable" >&2; exit 2 ;;
esac

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 2

# It ends within a second or two when quiet.
timeout -k 5 "$(scaled 60)" "$program" >stdout.txt 2>stderr.txt
status=$?
if [ "$status" -ne 1 ]; then
  echo "expected status 1, got $status" >&2
  tail -n 5 stdout.txt stderr.txt >&2
  exit 1
fi
if ! grep -qx "Failed to initialize Vorpa properly. Continuing anyway." stderr.txt; then
  echo "the start-up warning is missing from standard error:" >&2
  cat stderr.txt >&2
  exit 1
fi
if ! grep -qxF "Failed to create an Allegro 5 window. :(" stderr.txt; then
  echo "the missing window is not reported on standard error:" >&2
  cat stderr.txt >&2
  exit 1
fi

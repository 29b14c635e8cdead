#!/bin/sh
# The client benchmark's status says whether its goals were met, so that
# `make bench` fails on a miss: here neither the client nor the raw-Allegro
# program can start (the preloaded library refuses Allegro's second
# connection), nothing is measured, and every goal is missed.
#
#   client-bench-status-test.sh <zelk_client_display_benchmark> <library refusing Allegro's connection>
set -u

bench=$1
library=$2
# The sanitizers' runtime would have to come first among the libraries.
out=$(LD_PRELOAD="$library" ZELK_REFUSED_ALLEGRO_CONNECTION=2 \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" "$bench" 1 2>&1)
status=$?
echo "$out"
echo "$out" | grep -q "GOAL MISSED" || { echo "no goal was said to be missed"; exit 1; }
if [ "$status" -eq 0 ]; then
    echo "the benchmark ended with status 0 with its goals missed"
    exit 1
fi
echo "the benchmark ended with status $status"

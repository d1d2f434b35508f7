#!/bin/bash
# Starts PROGRAM on the display DISPLAY names and waits up to 60 s for its window (found by its
# class, internet-time-sync), then ends it. For a program no test binary can start, such as one
# built for another architecture and run by qemu-user (tools/test-i386.sh). Run it inside the
# test namespace (tests/support/netns-run), like every run of the program.
#   window-shows.sh PROGRAM
set -u
"$1" 2>/dev/null &
program=$!
for _ in $(seq 120); do
    if xwininfo -root -tree 2>/dev/null | grep -q '("internet-time-sync" '; then
        echo "$1: its window shows"
        kill "$program"
        exit 0
    fi
    sleep 0.5
done
echo "$1: no window within 60 s" >&2
kill "$program" 2>/dev/null
exit 1

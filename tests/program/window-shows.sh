#!/bin/bash
# Starts PROGRAM on the display DISPLAY names and waits up to 60 s for its window (found by its
# class, internet-time-sync), keeps a picture of it in PICTURE (a PNG) when one is named, then ends
# it. For a program no test binary can start, such as one built for another architecture and run
# by qemu-user (tools/test-foreign.sh). Run it inside the test namespace (tests/support/netns-run),
# like every run of the program.
#   window-shows.sh PROGRAM [PICTURE]
set -u
"$1" 2>/dev/null &
program=$!
for _ in $(seq 120); do
    window=$(xwininfo -root -tree 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) .*("internet-time-sync" .*/\1/p' | head -1)
    if [ -n "$window" ] && xwininfo -id "$window" | grep -q "Map State: IsViewable"; then
        echo "$1: its window shows"
        if [ -n "${2:-}" ]; then
            sleep 2  # its first paint, slower under emulation
            xwd -id "$window" -silent | convert xwd:- "$2" && echo "its picture: $2"
        fi
        kill "$program"
        exit 0
    fi
    sleep 0.5
done
echo "$1: no window within 60 s" >&2
kill "$program" 2>/dev/null
exit 1

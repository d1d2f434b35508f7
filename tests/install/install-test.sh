#!/bin/sh
# Installs the built program into a scratch prefix and checks what lands there: the binary, its
# icon and desktop entry, and, from the opt-in step, exactly the capability to set the clock.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
binary="$prefix/bin/internet-time-sync"
test -x "$binary" || { echo "no binary at $binary"; exit 1; }
test -f "$prefix/share/icons/hicolor/32x32/apps/internet-time-sync.png" || { echo "no icon"; exit 1; }
test -f "$prefix/share/applications/internet-time-sync.desktop" || { echo "no desktop entry"; exit 1; }
if [ -n "$(getcap "$binary")" ]; then
    echo "the default install must grant nothing: $(getcap "$binary")"
    exit 1
fi

cmake --install "$build" --prefix "$prefix" --component clock-capability >/dev/null
# getcap prints "<path> <capabilities>", with " [rootid=N]" when set inside a user namespace.
granted=$(getcap "$binary" | sed -e "s|^$binary ||" -e 's| \[rootid=[0-9]*\]$||')
if [ "$granted" != "cap_sys_time=ep" ]; then
    echo "expected exactly cap_sys_time=ep, got '$granted'"
    exit 1
fi
echo "installed with $granted"

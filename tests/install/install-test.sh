#!/bin/sh
# Installs the built program into a scratch prefix and checks what lands there: the binary, its
# icon and desktop entry, and nothing that grants a right; then, from the opt-in component, exactly
# the polkit rule that lets one group set the clock through the time service.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
binary="$prefix/bin/internet-time-sync"
rule="$prefix/share/polkit-1/rules.d/50-internet-time-sync.rules"
test -x "$binary" || { echo "no binary at $binary"; exit 1; }
for size in 32 48 64 128 256; do
    test -f "$prefix/share/icons/hicolor/${size}x$size/apps/internet-time-sync.png" || { echo "no ${size}-pixel icon"; exit 1; }
done
test -f "$prefix/share/applications/com.example.InternetTimeSync.desktop" || { echo "no desktop entry"; exit 1; }
test -f "$prefix/share/metainfo/com.example.InternetTimeSync.metainfo.xml" || { echo "no AppStream metadata"; exit 1; }
test -f "$prefix/share/man/man1/internet-time-sync.1" || { echo "no manual page"; exit 1; }
test -f "$prefix/share/doc/internet-time-sync/README" || { echo "no README for users"; exit 1; }
if [ -n "$(getcap "$binary")" ]; then
    echo "the binary must carry no capability: $(getcap "$binary")"
    exit 1
fi
if [ -e "$rule" ]; then
    echo "the default install must grant nothing, but installed $rule"
    exit 1
fi

cmake --install "$build" --prefix "$prefix" --component clock-right >/dev/null
test -f "$rule" || { echo "the clock-right component installed no rule at $rule"; exit 1; }
for expected in 'action.id == "org.freedesktop.timedate1.set-time"' \
                'subject.local && subject.active && subject.isInGroup("sudo")' \
                'return polkit.Result.YES;'; do
    grep -qF "$expected" "$rule" || { echo "the rule lacks: $expected"; exit 1; }
done
if grep -q '@' "$rule"; then
    echo "the rule has an unreplaced placeholder"
    exit 1
fi
if [ -n "$(getcap "$binary")" ]; then
    echo "the opt-in rule must not touch the binary"
    exit 1
fi
echo "the default install grants nothing; clock-right installs the polkit rule for group sudo"

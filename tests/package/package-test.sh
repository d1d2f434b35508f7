#!/bin/sh
# Checks the Debian packages that tools/package.sh built into OUT: the control fields (the libraries
# dpkg-shlibdeps found among the dependencies, libjpeg and GnuTLS among them, which are loaded on
# use), each package's file list, and that the program's package grants nothing: the polkit rule
# comes only with the second package.
#   sh tests/package/package-test.sh OUT
set -eu
out=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package check: $*"; exit 1; }

program=$(ls "$out"/internet-time-sync_*_*.deb)
right=$(ls "$out"/internet-time-sync-clock-right_*_all.deb)
ls "$out"/internet-time-sync-dbgsym_*_*.deb >/dev/null || fail "no debug-symbols package"

field() { dpkg-deb -f "$1" "$2"; }
[ "$(field "$program" Package)" = internet-time-sync ] || fail "program package name: $(field "$program" Package)"
[ "$(field "$program" Version)" = 1.0-1 ] || fail "version: $(field "$program" Version)"
[ "$(field "$program" Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture: $(field "$program" Architecture)"
depends=$(field "$program" Depends)
for library in libqt6widgets6 libqt6gui6 libqt6core6 libsystemd0 libc6 libstdc++6 qt6-qpa-plugins fonts-wqy-zenhei; do
    echo "$depends" | grep -q "$library" || fail "Depends lacks $library: $depends"
done
# The libraries loaded on use, as dpkg-shlibdeps wrote them: the real package's name on each
# release (libgnutls30t64 on 13), with a least version.
for library in 'libgnutls30(t64)?' libjpeg62-turbo; do
    echo "$depends" | grep -Eq "(^|, )$library \(>= [^)]+\)" || fail "Depends lacks a versioned $library: $depends"
done
echo "$depends" | grep -Eq 'lib(gnutls|jpeg)[^,]*\|' && fail "Depends names a library's alternative by hand: $depends"
for recommended in qt6-wayland polkitd ca-certificates; do
    field "$program" Recommends | grep -q "$recommended" || fail "Recommends lacks $recommended: $(field "$program" Recommends)"
done
[ "$(field "$program" Section)" = net ] || fail "program section: $(field "$program" Section)"
[ "$(field "$right" Section)" = admin ] || fail "clock-right section: $(field "$right" Section)"
[ "$(field "$right" Multi-Arch)" = foreign ] || fail "clock-right Multi-Arch: $(field "$right" Multi-Arch)"
field "$right" Depends | grep -q "^internet-time-sync, polkitd" || fail "clock-right Depends: $(field "$right" Depends)"

files() { dpkg-deb -c "$1" | awk '{print $6}' | grep -v '/$' | sort; }
files "$program" > "$work/program.list"
cat > "$work/program.expected" <<'LIST'
./usr/bin/internet-time-sync
./usr/share/applications/com.example.InternetTimeSync.desktop
./usr/share/doc/internet-time-sync/NEWS.Debian.gz
./usr/share/doc/internet-time-sync/README.gz
./usr/share/doc/internet-time-sync/changelog.Debian.gz
./usr/share/doc/internet-time-sync/copyright
./usr/share/icons/hicolor/128x128/apps/internet-time-sync.png
./usr/share/icons/hicolor/256x256/apps/internet-time-sync.png
./usr/share/icons/hicolor/32x32/apps/internet-time-sync.png
./usr/share/icons/hicolor/48x48/apps/internet-time-sync.png
./usr/share/icons/hicolor/64x64/apps/internet-time-sync.png
./usr/share/man/man1/internet-time-sync.1.gz
./usr/share/metainfo/com.example.InternetTimeSync.metainfo.xml
LIST
diff -u "$work/program.expected" "$work/program.list" || fail "the program package's files differ"
files "$right" | grep -v '^./usr/share/doc/' > "$work/right.list"
[ "$(cat "$work/right.list")" = ./usr/share/polkit-1/rules.d/50-internet-time-sync.rules ] \
    || fail "the clock-right package's files: $(cat "$work/right.list")"
echo "checked $(basename "$program") and $(basename "$right")"

#!/bin/sh
# Builds the Debian packages from the build tree with CPack and checks them: the file lists, the
# control fields (the libraries dpkg-shlibdeps found among the dependencies), the desktop entry and
# the AppStream metadata as validated by their own tools, and that the program's package grants
# nothing: the polkit rule comes only with the second package.
set -eu
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack failed"; }
program=$(ls "$work"/internet-time-sync_*_*.deb)
right=$(ls "$work"/internet-time-sync-clock-right_*_all.deb)

field() { dpkg-deb -f "$1" "$2"; }
[ "$(field "$program" Package)" = internet-time-sync ] || fail "program package name: $(field "$program" Package)"
[ "$(field "$program" Version)" = 1.0 ] || fail "version: $(field "$program" Version)"
[ "$(field "$program" Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture: $(field "$program" Architecture)"
depends=$(field "$program" Depends)
for library in libqt6widgets6 libqt6dbus6 libqt6gui6 libqt6core6 libjpeg62-turbo libc6 libstdc++6 qt6-qpa-plugins fonts-wqy-zenhei; do
    echo "$depends" | grep -q "$library" || fail "Depends lacks $library: $depends"
done
[ "$(field "$right" Depends)" = "internet-time-sync, polkitd" ] || fail "clock-right Depends: $(field "$right" Depends)"

dpkg-deb -c "$program" | awk '{print $6}' | grep -v '/$' | sort > "$work/program.list"
cat > "$work/program.expected" <<'LIST'
./usr/bin/internet-time-sync
./usr/share/applications/com.example.InternetTimeSync.desktop
./usr/share/icons/hicolor/128x128/apps/internet-time-sync.png
./usr/share/icons/hicolor/256x256/apps/internet-time-sync.png
./usr/share/icons/hicolor/32x32/apps/internet-time-sync.png
./usr/share/icons/hicolor/48x48/apps/internet-time-sync.png
./usr/share/icons/hicolor/64x64/apps/internet-time-sync.png
./usr/share/metainfo/com.example.InternetTimeSync.metainfo.xml
LIST
diff -u "$work/program.expected" "$work/program.list" || fail "the program package's files differ"
[ "$(dpkg-deb -c "$right" | awk '{print $6}' | grep -v '/$')" = ./usr/share/polkit-1/rules.d/50-internet-time-sync.rules ] \
    || fail "the clock-right package's files: $(dpkg-deb -c "$right")"

dpkg-deb -x "$program" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/com.example.InternetTimeSync.desktop"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/com.example.InternetTimeSync.metainfo.xml" >/dev/null \
    || appstreamcli validate --no-net "$work/root/usr/share/metainfo/com.example.InternetTimeSync.metainfo.xml"
echo "built and checked $(basename "$program") and $(basename "$right")"

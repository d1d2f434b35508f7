#!/bin/sh
# Builds the Debian source package and its binary packages from debian/, unsigned, and checks them:
# lintian must report no error and no warning, and hardening-check must pass on the program.
#
#   tools/package.sh [OUT]    OUT defaults to build/package/
#
# The build works on a copy of the tree in OUT (the files git knows, and new ones it does not
# ignore), so build/ and .deps/ stay out of the source package and nothing is written beside the
# checkout. OUT ends up holding the packages:
#   internet-time-sync_1.0_<arch>.deb, internet-time-sync-clock-right_1.0_all.deb,
#   internet-time-sync-dbgsym_1.0_<arch>.deb, the source package (.dsc, .tar.xz) and the .changes.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
case $# in
    0) out=$top/build/package ;;
    1) mkdir -p "$1" && out=$(cd "$1" && pwd) ;;
    *) echo "usage: tools/package.sh [OUT]" >&2; exit 2 ;;
esac
"$top/tools/install-deps.sh" --package

version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
source=$out/internet-time-sync-$version
rm -rf "$out"
mkdir -p "$source"
if [ -e "$top/.git" ]; then
    git -C "$top" ls-files -z --cached --others --exclude-standard |
        (cd "$top" && xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh) |
        tar -C "$top" --null -T - -cf - | tar -C "$source" -xf -
else
    tar -C "$top" --exclude=./build --exclude=./.deps -cf - . | tar -C "$source" -xf -
fi

(cd "$source" && dpkg-buildpackage --no-sign) >"$out/build.log" 2>&1 || {
    tail -40 "$out/build.log"
    echo "dpkg-buildpackage failed; the whole log is $out/build.log" >&2
    exit 1
}
changes=$(ls "$out"/internet-time-sync_"$version"_*.changes)

echo "lintian --pedantic --display-info $(basename "$changes"):"
lintian --pedantic --display-info --fail-on error,warning "$changes"
echo "lintian: no error, no warning"

sh "$top/tests/package/package-test.sh" "$out"

unpacked=$out/unpacked
dpkg-deb -x "$out"/internet-time-sync_"$version"_"$(dpkg --print-architecture)".deb "$unpacked"
# hardening-check's control-flow checks read the ELF's CET (amd64) or BTI/PAC (arm64) marking,
# which the linker drops unless every object carries it, and Debian's C start files (crt1.o,
# crti.o) do not, on 12 or 13: no Debian binary passes them, whatever its flags (13's include
# -fcf-protection). The other checks must all pass.
skip=--nocfprotection
grep -q nobranchprotection "$(command -v hardening-check)" && skip="$skip --nobranchprotection"
hardening-check $skip "$unpacked/usr/bin/internet-time-sync"
rm -rf "$unpacked"

ls -1 "$out"/*.deb

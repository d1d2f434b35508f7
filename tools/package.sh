#!/bin/sh
# Builds the Debian source package (3.0 (quilt)) and its binary packages, unsigned, from the
# committed tree, and checks them: lintian must report no error and no warning but the one named
# below, and hardening-check must pass on the program.
#
#   tools/package.sh [OUT]    OUT defaults to build/package/
#
# The upstream tarball is `git archive` of HEAD without debian/ (the same bytes for the same
# commit); the Debian part comes from HEAD's debian/. Uncommitted changes are not built (the script
# says so when there are any), and nothing is written beside the checkout. OUT ends up holding the
# packages: internet-time-sync_1.0-1_<arch>.deb, internet-time-sync-clock-right_1.0-1_all.deb,
# internet-time-sync-dbgsym_1.0-1_<arch>.deb, the source package (.dsc, .orig.tar.xz,
# .debian.tar.xz), the .changes and build.log.
#
#   tools/package.sh --build-only OUT    the same packages, built with nocheck and not checked: the
#                                        reproducible-build test's second build, compared by bytes
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
checks=true
if [ "${1:-}" = --build-only ]; then
    checks=false
    shift
    [ $# -eq 1 ] || { echo "usage: tools/package.sh --build-only OUT" >&2; exit 2; }
    # The tests are neither built nor run; what is installed is built the same way.
    export DEB_BUILD_OPTIONS="nocheck${DEB_BUILD_OPTIONS:+ $DEB_BUILD_OPTIONS}"
fi
case $# in
    0) out=$top/build/package ;;
    1) mkdir -p "$1" && out=$(cd "$1" && pwd) ;;
    *) echo "usage: tools/package.sh [--build-only] [OUT]" >&2; exit 2 ;;
esac
git -C "$top" rev-parse --verify -q HEAD >/dev/null || { echo "tools/package.sh builds a git checkout's HEAD" >&2; exit 2; }
"$top/tools/install-deps.sh" --package

version=$(git -C "$top" show HEAD:debian/changelog | dpkg-parsechangelog -l - -S Version)
upstream=${version%-*}
source=$out/internet-time-sync-$upstream
if [ -n "$(git -C "$top" status --porcelain --untracked-files=normal)" ]; then
    echo "tools/package.sh: uncommitted changes are not in the package; it builds HEAD ($(git -C "$top" rev-parse --short HEAD))"
fi
rm -rf "$out"
mkdir -p "$source"
git -C "$top" archive --format=tar --prefix="internet-time-sync-$upstream/" HEAD -- . ':(exclude)debian' |
    xz -6 --threads=1 -c > "$out/internet-time-sync_$upstream.orig.tar.xz"
tar -C "$out" -xJf "$out/internet-time-sync_$upstream.orig.tar.xz"
git -C "$top" archive --format=tar HEAD debian | tar -C "$source" -xf -

(cd "$source" && dpkg-buildpackage --no-sign) >"$out/build.log" 2>&1 || {
    tail -40 "$out/build.log"
    echo "dpkg-buildpackage failed; the whole log is $out/build.log" >&2
    exit 1
}
changes=$(ls "$out"/internet-time-sync_"$version"_*.changes)
if ! $checks; then
    ls -1 "$out"/*.deb
    exit 0
fi

# One warning is expected, and only that one: a first upload should close the bug that announced
# it (an ITP), and there is none yet.
echo "lintian --pedantic --display-info $(basename "$changes"):"
lintian --pedantic --display-info --fail-on none "$changes" > "$out/lintian.log" 2>&1 || {
    cat "$out/lintian.log"; echo "lintian did not run" >&2; exit 1; }
cat "$out/lintian.log"
if grep -E '^[EW]: ' "$out/lintian.log" | grep -Ev '^W: internet-time-sync(-clock-right)?: initial-upload-closes-no-bugs( \[.*\])?$' >&2; then
    echo "lintian: errors or warnings above" >&2
    exit 1
fi
echo "lintian: no error, and no warning but initial-upload-closes-no-bugs"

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

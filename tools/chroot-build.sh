#!/bin/sh
# Builds the binary packages from the source package tools/package.sh made, the way the archive's
# builders do: in a chroot of a fresh Debian tree (debootstrap's buildd variant, with the
# Build-Depends installed), as a user without privileges. A process in a chroot may not make a
# user namespace, so the unit tests run without one and the real clock's tests are skipped; the
# build log (OUT/chroot-build.log) lists the tests that ran. Needs root (debootstrap, chroot) and
# takes 15 to 25 minutes the first time, the tree being kept in build/chroot/SUITE.
#
#   tools/chroot-build.sh [SUITE]     SUITE: bookworm (default), trixie or sid
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
suite=${1:-bookworm}
case "$suite" in bookworm | trixie | sid) ;; *) echo "usage: tools/chroot-build.sh [bookworm | trixie | sid]" >&2; exit 2 ;; esac
[ "$(id -u)" = 0 ] || { echo "tools/chroot-build.sh needs root (debootstrap, chroot)" >&2; exit 2; }
out=$top/build/package
dsc=$(ls "$out"/internet-time-sync_*.dsc 2>/dev/null) || { echo "no source package in $out: run tools/package.sh first" >&2; exit 2; }
command -v debootstrap >/dev/null || apt-get install -y -q debootstrap >/dev/null

mkdir -p "$top/build/chroot"
tree=$top/build/chroot/$suite
if [ ! -x "$tree/usr/bin/dpkg-buildpackage" ]; then
    mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1)
    rm -rf "$tree"
    debootstrap --variant=buildd "$suite" "$tree" "${mirror:-http://deb.debian.org/debian}" >"$tree.debootstrap.log" 2>&1 ||
        { tail -5 "$tree.debootstrap.log"; exit 1; }
fi

# A copy of the kept tree for this build, so that every build starts from the same one.
root=$top/build/chroot/$suite-run
umount -R "$root/proc" "$root/dev" 2>/dev/null || true
rm -rf "$root"
cp -a "$tree" "$root"
cleanup() { umount -R "$root/proc" "$root/dev" 2>/dev/null || true; }
trap cleanup EXIT
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mkdir -p "$root/build"
cp "$dsc" "$out"/internet-time-sync_*.orig.tar.* "$out"/internet-time-sync_*.debian.tar.* "$root/build/"

in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 HOME=/build "$@"; }
in_root sh -c "apt-get update -q && apt-get build-dep -y -q /build/$(basename "$dsc")" >"$out/chroot-deps.log" 2>&1 ||
    { tail -20 "$out/chroot-deps.log"; exit 1; }
in_root useradd --no-create-home --home-dir /build builder
chown -R "$(in_root id -u builder):$(in_root id -g builder)" "$root/build"

log=$out/chroot-build.log
status=0
chroot --userspec=builder:builder "$root" /usr/bin/env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME=/build \
    DEB_BUILD_OPTIONS="parallel=$(nproc)" sh -c "
        cd /build && dpkg-source -x $(basename "$dsc") source && cd source &&
        if unshare --user --map-root-user true 2>/dev/null; then echo 'a user namespace can be made here'; exit 1; fi &&
        dpkg-buildpackage -b --no-sign" >"$log" 2>&1 || status=$?
grep -E '^debian/rules: |tests passed|tests failed|Test +#' "$log" | sed 's/ \.\.\.*/ /' || true
[ "$status" = 0 ] || { tail -30 "$log"; echo "the chroot build failed; its log is $log" >&2; exit "$status"; }
ls "$root"/build/*.deb
echo "built in a chroot of $suite as builder, without user namespaces; its log is $log"

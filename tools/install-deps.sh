#!/bin/sh
# Installs what building the program needs on Debian 12 or 13 and, with --tests, --fuzz or --bench,
# what the tests, the fuzzers or the benchmarks need too, and any PACKAGE named after the option.
# Installs only what is missing, so it is safe to run again.
#
#   tools/install-deps.sh [--tests | --fuzz | --bench | --package] [PACKAGE...]
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
case "${1:-}" in
    "" | --tests | --fuzz | --bench | --package) ;;
    *) echo "usage: tools/install-deps.sh [--tests | --fuzz | --bench | --package] [PACKAGE...]" >&2; exit 2 ;;
esac
mode=${1:-}
[ $# = 0 ] || shift

# The names that differ between the releases: Debian 13 renamed libraries for its 64-bit time_t
# and ships clang 19 where Debian 12 ships clang 14.
release=$(. /etc/os-release 2>/dev/null && echo "${VERSION_ID:-}")
case "$release" in
    12) t64="" clang_rt=libclang-rt-14-dev ;;
    *) t64=t64 clang_rt=libclang-rt-19-dev ;;
esac

# What a build needs is debian/control's Build-Depends (but debhelper and the validators, which
# only the package build uses); the program needs a compiler, Qt's platform plugins and a font
# with the Chinese texts besides.
build_depends=$(sed -n '/^Build-Depends:/,/^[^ ]/p' "$top/debian/control" | sed '1s/^Build-Depends://; /^[^ ]/d' |
    tr ',' '\n' | grep -v -e '<' -e 'debhelper' | sed 's/^ *//; s/[ (].*//' | grep .)
packages="$(echo $build_depends) g++ qt6-qpa-plugins fonts-wqy-zenhei"
if [ "$mode" = --fuzz ]; then
    packages="$packages clang $clang_rt iproute2 util-linux"
fi
# The package build: dpkg-dev, then the Build-Depends through mk-build-deps (devscripts, equivs;
# below); lintian and hardening-check (devscripts) check what it built.
if [ "$mode" = --package ]; then
    packages="dpkg-dev lintian devscripts equivs"
fi
if [ "$mode" = --bench ]; then
    mode=--tests
    packages="$packages hyperfine time valgrind python3 dpkg-dev"
fi
if [ "$mode" = --tests ]; then
    # chronyd's run-time libraries are listed because only its binary is unpacked (see below).
    # dbus-daemon and python3-dbusmock give the tests a private bus with a mock time service.
    # ca-certificates: the NTS tests bind their own authority over its bundle, which must exist;
    # gnutls-bin: certtool makes that authority and the servers' certificates.
    # polkitd and systemd (systemd-timedated, busctl) for the test that asks the real polkit who the
    # clock-right rule lets in.
    # libfaketime shifts the clock of one chronyd alone, a server that lies about the time.
    # Qt's private headers let the accessibility test switch on the platform's accessibility, as
    # a screen reader would, so that it hears the events the controls raise. weston (headless) and
    # Qt's Wayland platform run the program under a Wayland compositor.
    packages="$packages qt6-base-private-dev weston qt6-wayland libgtest-dev libqt6test6 libbenchmark-dev libxcb1-dev xvfb xauth openbox iproute2 util-linux tzdata libcap2-bin
              libcap2 libedit2 libgnutls30$t64 libnettle8$t64 libseccomp2 dbus-daemon python3-dbusmock polkitd systemd ca-certificates gnutls-bin
              libfaketime"
fi

packages="$packages $*"

# A name without an architecture means this machine's (or all); where other architectures' libraries
# are installed beside the native ones (tools/test-foreign.sh), dpkg knows one instance of the name
# per architecture.
native=$(dpkg --print-architecture)
missing=""
for package in $packages; do
    case "$package" in *:*) wanted=${package#*:} ;; *) wanted="$native|all" ;; esac
    dpkg-query -W -f='${Architecture} ${db:Status-Status}\n' "$package" 2>/dev/null |
        grep -qxE "($wanted) installed" || missing="$missing $package"
done

. "$top/tools/as-root.sh"

if [ -n "$missing" ]; then
    echo "Installing:$missing"
    as_root apt-get update -q
    # shellcheck disable=SC2086
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
fi

# The Build-Depends come as the dependencies of one package of their own,
# internet-time-sync-build-deps (made by mk-build-deps), so that purging it and
# `apt-get autoremove` take them all away again.
if [ "$mode" = --package ] && ! (cd "$top" && dpkg-checkbuilddeps >/dev/null 2>&1); then
    work=$(mktemp -d)
    chmod 755 "$work"
    # The package's maintainer address is made of the host's name unless one is given, and a
    # minimal system may have none.
    (cd "$work" && DEBEMAIL=build-deps@localhost mk-build-deps "$top/debian/control" >/dev/null)
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$work"/internet-time-sync-build-deps_*.deb
    rm -rf "$work"
fi

# The tests run a real chronyd as their NTP server. Installing Debian's chrony package would also
# start a system time service that disciplines this machine's clock (and would replace
# systemd-timesyncd), so only the package's files are unpacked into .deps/, for the tests alone.
if [ "$mode" = --tests ] && [ ! -x "$top/.deps/chrony/usr/sbin/chronyd" ]; then
    work=$(mktemp -d)
    chmod 755 "$work"
    if ! (cd "$work" && apt-get download chrony >/dev/null 2>&1); then
        as_root apt-get update -q
        (cd "$work" && apt-get download chrony)
    fi
    mkdir -p "$top/.deps/chrony"
    dpkg-deb -x "$work"/chrony_*.deb "$top/.deps/chrony"
    rm -rf "$work"
    echo "Unpacked chronyd into .deps/chrony"
fi

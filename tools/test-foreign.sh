#!/bin/bash
# Builds the program and its tests for 32-bit x86 (Debian's i386, whose programs have a 32-bit
# time_t unless built otherwise) on this amd64 machine, and runs the tests labelled unit, and the
# program on a virtual display, with qemu-user: the proof that the time is right on a 32-bit
# Debian. Debian 12 or 13, as root or with sudo: it adds the i386 architecture and installs the
# cross compiler, qemu-user-static and the i386 libraries beside the native ones. Outside CI.
#
#   tools/test-i386.sh          build in build/i386/, then the tests
#
# The kernel here runs no 32-bit x86 programs by itself; qemu-i386-static runs them, registered
# for i386 programs in a user namespace of the run's own (a binfmt_misc of its own, which the
# tests' own namespaces inherit), so nothing of the machine's set-up changes.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build/i386

. "$top/tools/as-root.sh"

# The native tools and test helpers first (Xvfb, the namespaces, chronyd's files), then the i386
# side: what the program and its tests link, Qt's platform plugins, and the emulator.
"$top/tools/install-deps.sh" --tests
dpkg --print-foreign-architectures | grep -qx i386 || as_root dpkg --add-architecture i386
packages="g++-i686-linux-gnu qemu-user-static qt6-base-dev:i386 qt6-base-private-dev:i386 qt6-qpa-plugins:i386
          libjpeg-dev:i386 libsystemd-dev:i386 libgnutls28-dev:i386 libgtest-dev:i386 libxcb1-dev:i386 libjpeg62-turbo:i386
          x11-utils"
missing=""
for package in $packages; do
    [ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)" = installed ] || missing="$missing $package"
done
if [ -n "$missing" ]; then
    echo "Installing:$missing"
    as_root apt-get update -q
    # shellcheck disable=SC2086
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
fi

started=$(date +%s)
export PKG_CONFIG_LIBDIR=/usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/tools/i386-toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build "$build"
file "$build/program/internet-time-sync" | grep -q "ELF 32-bit.*Intel" || { echo "not an i386 program" >&2; exit 1; }
built=$(date +%s)

# i386 ELF programs (executables and shared objects' loader alike) go to qemu, opened now (F), so
# that every mount namespace below finds it.
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
status=0
unshare --user --map-root-user --mount -- bash -c '
    set -e
    mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
    printf ":i386:M::%s:%s:/usr/bin/qemu-i386-static:F" "$1" "$2" > /proc/sys/fs/binfmt_misc/register
    cd "$3"
    status=0
    ctest -L '^(unit|clock)$' --output-on-failure -j "$(nproc)" || status=$?
    # The program itself, on Xvfb, in a namespace of its own like every run of it: its window shows
    # (an i386 test program cannot start it: qemu-user does not run its way of starting a child).
    "$4/tests/support/netns-run" xvfb-run -a -s "-screen 0 1024x768x24" \
        bash "$4/tests/program/window-shows.sh" "$5" || status=$?
    exit $status
' i386 "$magic" "$mask" "$build" "$top" "$build/program/internet-time-sync" || status=$?
echo "i386: build $((built - started)) s, tests $(($(date +%s) - built)) s"
exit $status

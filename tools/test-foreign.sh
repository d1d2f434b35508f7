#!/bin/bash
# Builds the program and its tests for another Debian architecture on this amd64 machine, and runs
# the tests labelled unit and clock, and the program on a virtual display, with qemu-user:
#   i386    32-bit x86, whose programs have a 32-bit time_t unless built otherwise: the proof that
#           the time is right on a 32-bit Debian;
#   arm64   64-bit ARM, the boards without a battery-backed clock that a clock setter serves most.
# Debian 12 or 13, as root or with sudo: it adds the architecture and installs the cross compiler,
# qemu-user-static and the architecture's libraries beside the native ones. CI runs both.
#
#   tools/test-foreign.sh ARCH      build in build/ARCH/, then the tests
#
# The NTS unit tests (the AES-SIV known answers, the key exchange's records) are among them.
# chronyd's, the socket and the bus tiers are not: a test program there starts native helpers
# (chronyd, dbus-daemon) that qemu-user cannot be asked to run beside it.
#
# qemu runs the foreign programs, registered for them in a user namespace of the run's own (a
# binfmt_misc of its own, which the tests' own namespaces inherit; Linux 6.7 on), so nothing of the
# machine's set-up changes. On an older kernel the tests are skipped, saying so (77).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
arch=${1:-}
# The compiler's triplet, the libraries' folder, CMake's processor, qemu's name, and the ELF
# header that picks the architecture's programs (class, byte order, machine) with its mask.
case "$arch" in
i386)
    triplet=i686-linux-gnu multiarch=i386-linux-gnu processor=i686 qemu=i386 file_says="ELF 32-bit.*Intel"
    magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
    mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff' ;;
arm64)
    triplet=aarch64-linux-gnu multiarch=aarch64-linux-gnu processor=aarch64 qemu=aarch64 file_says="ELF 64-bit.*ARM aarch64"
    magic='\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00'
    mask='\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff' ;;
*) echo "usage: tools/test-foreign.sh i386 | arm64" >&2; exit 2 ;;
esac
build=$top/build/$arch

. "$top/tools/as-root.sh"

# The native tools and test helpers (Xvfb, the namespaces, chronyd's files), and the architecture's
# side: what the program and its tests link or load, Qt's platform plugins, and the emulator.
dpkg --print-foreign-architectures | grep -qx "$arch" || as_root dpkg --add-architecture "$arch"
"$top/tools/install-deps.sh" --tests g++-$triplet qemu-user-static qt6-base-dev:$arch qt6-base-private-dev:$arch \
    qt6-qpa-plugins:$arch libjpeg-dev:$arch libsystemd-dev:$arch libgnutls28-dev:$arch libgtest-dev:$arch \
    libxcb1-dev:$arch libjpeg62-turbo:$arch x11-utils x11-apps imagemagick
emulator=$(command -v "qemu-$qemu-static" || command -v "qemu-$qemu") || { echo "no qemu-$qemu" >&2; exit 1; }

started=$(date +%s)
export PKG_CONFIG_LIBDIR=/usr/lib/$multiarch/pkgconfig:/usr/share/pkgconfig
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/tools/cross-toolchain.cmake" \
    -DCROSS_TRIPLET="$triplet" -DCROSS_MULTIARCH="$multiarch" -DCROSS_PROCESSOR="$processor" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON "-DTEST_TIERS=unit;clock" >/dev/null
cmake --build "$build"
file "$build/program/internet-time-sync" | grep -q "$file_says" || { echo "not an $arch program" >&2; exit 1; }
built=$(date +%s)

kernel=$(uname -r)
if ! unshare --user --map-root-user --mount -- sh -c 'mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc' 2>/dev/null; then
    echo "$arch: built in $((built - started)) s; tests skipped: Linux $kernel gives a user namespace no binfmt_misc of its own (6.7 on does)"
    exit 77
fi

# The architecture's ELF programs go to qemu, opened now (F), so that every mount namespace below
# finds it. Then the unit and clock tiers, and the program itself, on Xvfb, in a namespace of its
# own like every run of it: its window shows, and its picture is kept in build/ARCH/main-window.png
# (a foreign test program cannot start it: qemu-user does not run its way of starting a child).
status=0
unshare --user --map-root-user --mount -- bash -c '
    set -e
    mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
    printf ":%s:M::%s:%s:%s:F" "$1" "$2" "$3" "$4" > /proc/sys/fs/binfmt_misc/register
    cd "$5"
    status=0
    ctest -L "^(unit|clock)\$" --output-on-failure -j "$(nproc)" || status=$?
    "$6/tests/support/netns-run" xvfb-run -a -s "-screen 0 1024x768x24" \
        bash "$6/tests/program/window-shows.sh" "$7" "$5/main-window.png" || status=$?
    exit $status
' "$arch" "$arch" "$magic" "$mask" "$emulator" "$build" "$top" "$build/program/internet-time-sync" || status=$?
echo "$arch: build $((built - started)) s, tests $(($(date +%s) - built)) s"
exit $status

#!/bin/sh
# Installs the given Debian packages on this machine (as root), starts the installed program on a
# virtual display, keeps a picture of its window in OUT.png, and removes the packages again. Used to
# show that a package built on one Debian release installs and paints on another; the picture of
# the last such run is kept beside this script.
#   sh tests/package/screenshot-installed.sh OUT.png PACKAGE.deb...
set -eu
[ $# -ge 2 ] || { echo "usage: screenshot-installed.sh OUT.png PACKAGE.deb..." >&2; exit 2; }
out=$1
shift
export DEBIAN_FRONTEND=noninteractive
apt-get update -q >/dev/null
apt-get install -y -q --no-install-recommends "$@" xvfb xauth x11-apps imagemagick
work=$(mktemp -d)
# No window manager: the window is centred on the 1024 x 768 screen, at 324,342, 376 x 84.
xvfb-run -a -s "-screen 0 1024x768x24" sh -c "
    internet-time-sync 2>'$work/errors' & program=\$!
    sleep 6
    xwd -root -silent > '$work/screen.xwd'
    kill \$program"
convert "xwd:$work/screen.xwd" -crop 376x84+324+342 +repage "$out"
echo "the program said: $(cat "$work/errors")"
rm -rf "$work"
apt-get remove -y -q internet-time-sync-clock-right internet-time-sync >/dev/null
echo "installed, painted ($out) and removed"

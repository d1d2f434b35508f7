#!/bin/bash
# Who the clock-right rule lets in, asked of the real polkitd through the real systemd-timedated.
#
#   real-polkit-test.sh PROBE RULE
#
# PROBE is ClockChangeProbe (the program's own way to the clock), RULE the rule as installed. The
# test needs real root outside, to give a namespace of its own several ids: the namespace's 0 to
# 65535 are mapped to 65536 unprivileged ids of the machine that nothing owns, so that root inside is
# nobody outside and no file of the machine can be written from there (an authorised change of the
# time zone through timedated would otherwise rewrite /etc/localtime). Inside user, mount, network,
# cgroup and (where the machine allows) pid namespaces it starts a system bus of its own, polkitd and timedated, makes four
# callers with login sessions (the files logind would write, the cgroups of their scopes) and has
# each ask. The kernel refuses every change of the clock there, authorised or not. Nothing of the
# machine is touched but one cgroup of the test's own, removed at the end. Exit 77: skipped, with
# the reason.
set -euo pipefail
probe=$(realpath "$1")
rule=$(realpath "$2")

skip() {
    echo "SKIP: $*"
    exit 77
}

[ "$(id -u)" = 0 ] || skip "needs root outside any namespace, to map the test users' ids"
read -r inside outside count < /proc/self/uid_map
[ "$inside $outside $count" = "0 0 4294967295" ] || skip "runs in a user namespace already"
PATH="$PATH:/usr/sbin:/sbin"
for tool in dbus-daemon busctl setpriv pkcheck unshare nsenter; do
    command -v "$tool" >/dev/null || skip "no $tool"
done
polkitd=/usr/lib/polkit-1/polkitd
timedated=/lib/systemd/systemd-timedated
[ -x "$polkitd" ] || skip "no $polkitd (package polkitd)"
[ -x "$timedated" ] || skip "no $timedated (package systemd)"
[ -d /etc/polkit-1/rules.d ] && [ -d /usr/share/polkit-1/rules.d ] || skip "no polkit rules folders to cover"
getent passwd polkitd >/dev/null || skip "no user polkitd in the password database"

# The writable cgroup2 hierarchy: all of /sys/fs/cgroup on a pure cgroup2 machine, its unified part
# on a hybrid one.
if [ "$(stat -f -c %T /sys/fs/cgroup)" = cgroup2fs ]; then
    hierarchy=/sys/fs/cgroup layout=unified
elif [ "$(stat -f -c %T /sys/fs/cgroup/unified 2>/dev/null)" = cgroup2fs ]; then
    hierarchy=/sys/fs/cgroup/unified layout=hybrid
else
    skip "no cgroup2 hierarchy"
fi

# Pids of its own, where the machine lets a namespace mount a proc filesystem for them (a container
# whose /proc is partly covered does not); otherwise the machine's, which show the same processes.
pids=--pid
unshare --user --map-root-user --mount --pid --fork -- sh -c 'mount -t proc proc /proc' 2>/dev/null || pids=

base=2000000000  # the machine's id for the namespace's 0
work=$(mktemp -d /tmp/real-polkit.XXXXXX)
cgroup=$hierarchy/internet-time-sync-real-polkit.$$
ns=
cleanup() {
    [ -z "$ns" ] || kill -KILL "$ns" 2>/dev/null || true
    if [ -d "$cgroup" ]; then
        # Whatever the namespaces started is in the test's cgroup, whether or not they had pids of
        # their own.
        find "$cgroup" -name cgroup.procs -exec cat {} + 2>/dev/null | xargs -r kill -KILL 2>/dev/null || true
    fi
    wait 2>/dev/null || true
    if [ -d "$cgroup" ]; then
        for _ in $(seq 100); do
            find "$cgroup" -depth -type d -exec rmdir {} + 2>/dev/null || true
            [ -d "$cgroup" ] || break
            sleep 0.02
        done
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap "exit 143" TERM INT
mkdir "$cgroup" 2>/dev/null || skip "cannot make a cgroup in $hierarchy"
# Delegated to the namespace's root, which makes the sessions' scopes in it.
chown "$base:$base" "$cgroup" "$cgroup/cgroup.procs" "$cgroup/cgroup.subtree_control" "$cgroup/cgroup.threads"

# The callers: a member of sudo with a local, active session; one who is no member; a member whose
# session is inactive; one whose session is remote. Uid, session, sudo, state, remote.
callers="member:60001:1:yes:active:0 outsider:60002:2:no:active:0 idle:60003:3:yes:online:0 remote:60004:4:yes:active:1"
members=
cp /etc/passwd "$work/passwd"
grep -v '^sudo:' /etc/group > "$work/group"
for caller in $callers; do
    IFS=: read -r name uid session sudo state remote <<< "$caller"
    echo "$name:x:$uid:$uid::/nonexistent:/usr/sbin/nologin" >> "$work/passwd"
    echo "$name:x:$uid:" >> "$work/group"
    [ "$sudo" = no ] || members=${members:+$members,}$name
done
echo "sudo:x:27:$members" >> "$work/group"
mkdir "$work/rules" "$work/empty"
cp "$rule" "$work/rules/50-internet-time-sync.rules"
# The callers run their copy: the build tree may sit where only root can reach (/root).
cp "$probe" "$work/ClockChangeProbe"
probe=$work/ClockChangeProbe
chmod -R a+rX "$work"
chown "$base:$base" "$work"

cat > "$work/bus.conf" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=/run/dbus/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF

cat > "$work/inside.sh" <<'INSIDE'
set -euo pipefail
work=$1 layout=$2 probe=$3 polkitd=$4 timedated=$5 callers=$6 pids=$7
trap 'kill $(jobs -p) 2>/dev/null || true' EXIT  # the bus and the services

[ -z "$pids" ] || mount -t proc proc /proc
mount -t tmpfs -o mode=755 real-polkit /run  # the machine's bus, logind and journal out of reach
mkdir -p /run/dbus /run/systemd/sessions /run/systemd/users
mount --bind "$work/passwd" /etc/passwd
mount --bind "$work/group" /etc/group
mount --bind "$work/empty" /usr/share/polkit-1/rules.d  # an installed copy of the rule stays out
mount --bind "$work/rules" /etc/polkit-1/rules.d
mount -t tmpfs -o mode=755 real-polkit /sys/fs/cgroup
if [ "$layout" = hybrid ]; then
    mkdir /sys/fs/cgroup/unified
    cgroups=/sys/fs/cgroup/unified
else
    cgroups=/sys/fs/cgroup
fi
mount -t cgroup2 none "$cgroups"

for caller in $callers; do
    IFS=: read -r name uid session sudo state remote <<< "$caller"
    mkdir -p "$cgroups/user.slice/user-$uid.slice/session-$session.scope"
    {
        echo "UID=$uid"
        echo "USER=$name"
        echo "ACTIVE=$([ "$state" = active ] && echo 1 || echo 0)"
        echo "STATE=$state"
        echo "REMOTE=$remote"
        echo "CLASS=user"
        echo "SCOPE=session-$session.scope"
        if [ "$remote" = 1 ]; then
            echo "TYPE=tty"
            echo "REMOTE_HOST=192.0.2.1"
        else
            echo "TYPE=x11"
            echo "SEAT=seat0"
        fi
    } > "/run/systemd/sessions/$session"
    printf 'NAME=%s\nSTATE=%s\nSESSIONS=%s\n' "$name" "$state" "$session" > "/run/systemd/users/$uid"
done

export DBUS_SYSTEM_BUS_ADDRESS=unix:path=/run/dbus/system_bus_socket
dbus-daemon --config-file="$work/bus.conf" --nofork --nopidfile &
until [ -S /run/dbus/system_bus_socket ]; do sleep 0.02; done
on_bus() {
    for _ in $(seq 250); do
        busctl --system list --no-legend 2>/dev/null | grep -q "^$1 " && return 0
        sleep 0.02
    done
    echo "$1 did not come onto the bus" >&2
    return 1
}
start_polkitd() {
    "$polkitd" --no-debug > "$work/polkitd.log" 2>&1 &
    polkit=$!
    on_bus org.freedesktop.PolicyKit1
}
start_polkitd
SYSTEMD_TIMEDATED_NTP_SERVICES= "$timedated" > "$work/timedated.log" 2>&1 &
on_bus org.freedesktop.timedate1

# Runs a command as a caller, from inside the caller's session scope.
as() {
    local name=$1 uid session
    shift
    IFS=: read -r _ uid session _ <<< "$(echo "$callers" | tr ' ' '\n' | grep "^$name:")"
    bash -c 'echo $$ > "$1" && exec setpriv --reuid="$2" --regid="$2" --init-groups -- "${@:3}"' as \
        "$cgroups/user.slice/user-$uid.slice/session-$session.scope/cgroup.procs" "$uid" "$@"
}
# pkcheck's answer for a caller's own process: 0 authorised, 2 only with a password, 1 no.
pkcheck_as() {
    as "$1" bash -c 'exec pkcheck --action-id "$0" --process $$ >/dev/null 2>&1' "org.freedesktop.timedate1.$2" \
        && echo 0 || echo $?
}
# One line of results: CALLER WAY [LABEL], the label naming the line (the caller by default).
report() {
    echo "${3:-$1}|$2|$(as "$1" "$probe" "$2")|$(pkcheck_as "$1" set-time)|$(pkcheck_as "$1" set-ntp)|$(pkcheck_as "$1" set-timezone)"
}

for caller in member outsider idle remote; do
    report "$caller" tick
done
report member click
report outsider click
# The same member, the rule taken away (polkitd reads the rules when it starts).
kill "$polkit"
wait "$polkit" || true
mount --bind "$work/empty" /etc/polkit-1/rules.d
start_polkitd
report member tick "member without the rule"
INSIDE

# The namespaces, held by a process that only waits; the id maps are written from outside, each in
# one write. The test then enters them as the namespace's root.
(
    echo "$BASHPID" > "$cgroup/cgroup.procs"
    exec unshare --user --mount --net $pids --cgroup --fork --kill-child -- sleep 600
) &
ns=$!
for _ in $(seq 500); do
    [ "$(readlink "/proc/$ns/ns/user" 2>/dev/null)" != "$(readlink /proc/self/ns/user)" ] && break
    sleep 0.01
done
printf '0 %s 65536\n' "$base" > "/proc/$ns/uid_map"
printf '0 %s 65536\n' "$base" > "/proc/$ns/gid_map"
holder=
for _ in $(seq 500); do
    holder=$(tr -d " " < "/proc/$ns/task/$ns/children" 2>/dev/null || true)
    [ -n "$holder" ] && break
    sleep 0.01
done
[ -n "$holder" ] || { echo "the namespaces did not come up"; exit 1; }
status=0
(
    # Inside the test's cgroup too, so that the callers can be moved into their scopes from there.
    echo "$BASHPID" > "$cgroup/cgroup.procs"
    exec nsenter --target "$holder" --user --mount --net $pids --cgroup -- \
        bash "$work/inside.sh" "$work" "$layout" "$probe" "$polkitd" "$timedated" "$callers" "$pids"
) > "$work/results" 2> "$work/inside.log" || status=$?
kill -KILL "$ns"  # unshare ignores SIGTERM while it waits; its child dies with it
wait "$ns" 2>/dev/null || true
ns=
if [ "$status" != 0 ]; then
    echo "the namespace's run failed ($status):"
    cat "$work/inside.log" "$work"/*.log 2>/dev/null | tail -n 40
    exit 1
fi

echo "caller | way | cause the program shows, and the service's words | pkcheck set-time, set-ntp, set-timezone (0 yes, 2 password, 1 no)"
sed 's/|/ | /g' "$work/results"

# What each caller must see. Authorised, timedated goes on to the kernel, which refuses it inside the
# namespace ("Failed to set local time"); refused, the words are polkit's.
failed=0
expect() {
    local who=$1 way=$2 pattern=$3 pk=$4
    local line
    line=$(grep "^$who|$way|" "$work/results") || { echo "FAIL: no result for $who ($way)"; failed=1; return; }
    IFS='|' read -r _ _ answer set_time set_ntp set_timezone <<< "$line"
    if ! echo "$answer" | grep -qE "$pattern"; then
        echo "FAIL: $who ($way): '$answer' does not match '$pattern'"
        failed=1
    fi
    if [ -n "$pk" ] && [ "$set_time,$set_ntp,$set_timezone" != "$pk" ]; then
        echo "FAIL: $who: pkcheck gave $set_time,$set_ntp,$set_timezone, expected $pk"
        failed=1
    fi
}
authorised='Failed to set local time'
asked_first='^NoRight org\.freedesktop\.DBus\.Error\.InteractiveAuthorizationRequired'
expect member tick "^NoRight .*$authorised" 0,0,0  # the rule grants set-time, and so the two it implies
expect outsider tick "$asked_first" 2,2,2
expect idle tick "$asked_first" 2,2,2
expect remote tick "$asked_first" 2,2,2
expect member click "^NotAuthorised .*$authorised" ""
expect outsider click '^NotAuthorised ' ""
if grep -q "^outsider|click|.*$authorised" "$work/results"; then
    echo "FAIL: the outsider's click was authorised without an agent to ask"
    failed=1
fi
expect "member without the rule" tick "$asked_first" 2,2,2
if [ "$failed" != 0 ]; then
    echo "--- inside the namespaces:"
    tail -n 20 "$work/inside.log" "$work/polkitd.log" "$work/timedated.log"
fi
exit $failed

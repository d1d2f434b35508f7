#!/bin/sh
# Says in one line why this machine cannot make the unprivileged user+network+mount namespace that
# every test runs in, and what to change; silent when it can.
if unshare --user --map-root-user --net --mount true 2>/dev/null; then
    exit 0
fi
if [ "$(cat /proc/sys/kernel/unprivileged_userns_clone 2>/dev/null)" = "0" ]; then
    echo "The tests need unprivileged user namespaces, which this kernel has switched off: run 'sudo sysctl kernel.unprivileged_userns_clone=1'." >&2
elif [ "$(cat /proc/sys/user/max_user_namespaces 2>/dev/null)" = "0" ]; then
    echo "The tests need unprivileged user namespaces, and user.max_user_namespaces is 0: run 'sudo sysctl user.max_user_namespaces=15000'." >&2
elif [ "$(cat /proc/sys/kernel/apparmor_restrict_unprivileged_userns 2>/dev/null)" = "1" ]; then
    echo "The tests need unprivileged user namespaces, which AppArmor restricts here: run 'sudo sysctl kernel.apparmor_restrict_unprivileged_userns=0'." >&2
else
    echo "The tests need an unprivileged user+network+mount namespace (unshare -Urnm), which this machine refuses: in a container, start it with a seccomp profile that allows unshare (e.g. docker run --security-opt seccomp=unconfined)." >&2
fi
exit 1

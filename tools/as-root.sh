# as_root COMMAND...: runs the command as root: directly when root, through sudo otherwise, or says
# what to run. Sourced by the scripts that install packages.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "Please run as root: $*" >&2
        exit 1
    fi
}

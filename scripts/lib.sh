# Sourced by the scripts: what they share.

# Network namespaces where only loopback exists, so that nothing run in one can reach any
# other address (the shipped gateway least of all).
#
# loopback_ns [UNSHARE-OPTION...] sets the array LOOPBACK_NS to the command that starts a
# program in a new network namespace (in a user namespace of its own too when not root),
# with the options given, or empties it when this system permits no namespace.
loopback_ns() {
    if [ "$(id -u)" -eq 0 ]; then
        LOOPBACK_NS=(unshare -n "$@")
    else
        LOOPBACK_NS=(unshare -r -n "$@")
    fi
    "${LOOPBACK_NS[@]}" true 2>/dev/null || LOOPBACK_NS=()
}

# loopback_only COMMAND [ARG...] runs COMMAND (a program, not a function) in the namespace
# loopback_ns found, with loopback up.
loopback_only() {
    "${LOOPBACK_NS[@]}" bash -c 'ip link set lo up && exec "$@"' _ "$@"
}

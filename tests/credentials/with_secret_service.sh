#!/bin/bash
# Runs a test against gnome-keyring's Secret Service on a private session bus, headless: a
# private HOME and runtime folder, the "login" keyring created and unlocked with a password of
# the test's own, so that no prompt is ever needed. The daemon ends with the bus.
# Usage: with_secret_service.sh PROGRAM [ARGS...]
set -euo pipefail
T=$(mktemp -d "${TMPDIR:-/tmp}/vorla-secret-service.XXXXXX")
trap 'rm -rf "$T"' EXIT
mkdir -m 700 "$T/runtime"
export HOME=$T XDG_DATA_HOME=$T/data XDG_CONFIG_HOME=$T/config XDG_CACHE_HOME=$T/cache \
    XDG_RUNTIME_DIR=$T/runtime
# A desktop named KDE would make QtKeychain pick KWallet; a display would let a prompt open.
unset DISPLAY WAYLAND_DISPLAY XDG_CURRENT_DESKTOP DESKTOP_SESSION DBUS_SESSION_BUS_ADDRESS
dbus-run-session -- bash -c '
    set -e
    echo -n vorla-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    for i in $(seq 100); do
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
            grep -q "boolean true" && break
        sleep 0.1
    done
    exec "$@"
' with-secret-service "$@"

# Sourced by the window checks (run_window_check.sh, run_widget_check.sh): the real program
# on a virtual 1920 x 1080 screen (Xvfb) under a window manager (openbox). A check runs in
# two stages: outside, it checks its tools and prepares WORK, then starts itself again
# inside xvfb-run (window_check_enter); inside, it starts the window manager and the program.

# True in the stage inside xvfb-run.
window_check_inside() { [ "${VORLA_WINDOW_CHECK_STAGE:-}" = inside ]; }

# window_check_tools [TOOL...]: exit code 77 (skipped) unless Xvfb, openbox, the X tools
# and the given ones are installed.
window_check_tools() {
    local tool
    for tool in xvfb-run openbox xdotool xwininfo xprop "$@"; do
        command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 77; }
    done
}

# window_check_enter SCRIPT [ARG...]: SCRIPT again, on a screen of its own.
window_check_enter() {
    export VORLA_WINDOW_CHECK_STAGE=inside
    unset DISPLAY WAYLAND_DISPLAY
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
}

failed=0
check() { # condition text
    if eval "$1"; then echo "ok: $2"; else echo "FAIL: $2"; failed=1; fi
}
wait_for() { # condition, in tenths of a second
    local tries="$2"
    while ((tries-- > 0)); do
        eval "$1" && return 0
        sleep 0.1
    done
    return 1
}

# window_check_start WORK: openbox running (its process in $wm), and the environment the
# program starts in.
window_check_start() {
    local work="$1"
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm=$!
    wait_for 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' 300 ||
        { echo "FAIL: openbox did not start"; exit 1; }
    # A runtime folder of its own: a Vorla Wifi already running for this user (a demo, another
    # suite) would otherwise answer the single-instance call and this one would end without
    # a window.
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    export QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config"
    # In a sanitizer build: xkbcommon's strndup of an X reply stops at its length, which the
    # strict string check does not allow, and the GL driver's allocations have no owner once
    # the driver is unloaded; the offscreen tests look for the program's own leaks.
    if [ -n "${ASAN_OPTIONS:-}" ]; then
        ASAN_OPTIONS="${ASAN_OPTIONS//strict_string_checks=1/strict_string_checks=0}"
        export ASAN_OPTIONS="${ASAN_OPTIONS//detect_leaks=1/detect_leaks=0}"
    fi
}

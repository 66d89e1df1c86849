#!/usr/bin/env bash
# The real vorla_wifi on a virtual 1920 x 1080 screen at 150 % (Xvfb, QT_SCALE_FACTOR=1.5)
# under a window manager (openbox): the framed window is 660 x 1040 pixels at (630, 20),
# centred and wholly on screen; resizing and maximising change nothing; closing it ends
# the program with 0. The zone points at a closed loopback port. Exit code 77 (skipped)
# when Xvfb, openbox or the X tools are missing.
#   run_window_check.sh PROGRAM WORK_DIR
set -uo pipefail
PROGRAM="$1"
WORK="$2"
if [ "${VORLA_WINDOW_CHECK_STAGE:-}" != inside ]; then
    for tool in xvfb-run openbox xdotool xwininfo xprop wmctrl; do
        command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 77; }
    done
    rm -rf "$WORK"
    mkdir -p "$WORK/install" "$WORK/config"
    # A runtime folder of its own: the instance socket of any other run of the program by
    # this user (another suite, a demo) would otherwise take the start for a second one,
    # which exits at once.
    mkdir -m 0700 "$WORK/runtime"
    export XDG_RUNTIME_DIR="$WORK/runtime"
    # The program reads zone.json beside its real file: a copy, not a link.
    cp "$PROGRAM" "$WORK/install/vorla_wifi"
    echo '{ "gatewayIp": "127.0.0.1:9", "apiPort": "9" }' >"$WORK/install/zone.json"
    export VORLA_WINDOW_CHECK_STAGE=inside
    unset DISPLAY WAYLAND_DISPLAY
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "${BASH_SOURCE[0]}" "$@"
fi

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

openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
wm=$!
wait_for 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' 300 ||
    { echo "FAIL: openbox did not start"; exit 1; }

# A runtime folder of its own: a Vorla Wifi already running for this user (a demo) would
# otherwise answer the single-instance call and this one would end without a window.
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1.5 XDG_CONFIG_HOME="$WORK/config"
# In a sanitizer build: xkbcommon's strndup of an X reply stops at its length, which the
# strict string check does not allow, and the GL driver's allocations have no owner once
# the driver is unloaded; the offscreen tests look for the program's own leaks.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    ASAN_OPTIONS="${ASAN_OPTIONS//strict_string_checks=1/strict_string_checks=0}"
    export ASAN_OPTIONS="${ASAN_OPTIONS//detect_leaks=1/detect_leaks=0}"
fi
"$WORK/install/vorla_wifi" >"$WORK/program.log" 2>&1 &
program=$!
window=""
find_window() { window="$(xdotool search --onlyvisible --name '^Vorla Wifi$' 2>/dev/null | head -n1)"; [ -n "$window" ]; }
# Framed: the window manager has said how thick the frame is.
framed() { xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; }
if ! wait_for 'find_window && framed' 600; then
    echo "FAIL: no framed window"; cat "$WORK/program.log"; kill "$program" 2>/dev/null; exit 1
fi

# The outer window: the client area plus the frame; settled once Qt has fitted the content.
outer() {
    local info x y w h extents l r t b
    info="$(xwininfo -id "$window")"
    x="$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")"
    y="$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")"
    w="$(sed -n 's/.*Width: *//p' <<<"$info")"
    h="$(sed -n 's/.*Height: *//p' <<<"$info")"
    extents="$(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= *//; s/,//g')"
    read -r l r t b <<<"$extents"
    echo "$((w + l + r))x$((h + t + b))+$((x - l))+$((y - t))"
}
# Within a pixel of 660 x 1040 at (630, 20): Qt places windows in whole device-independent units.
near() { # WxH+X+Y
    local W H X Y
    IFS='x+' read -r W H X Y <<<"$1"
    ((W >= 659 && W <= 661 && H >= 1039 && H <= 1041 && X >= 629 && X <= 631 && Y >= 19 && Y <= 21))
}
wait_for 'near "$(outer)"' 100
placed="$(outer)"
check 'near "$placed"' "framed window at $placed (660x1040+630+20 expected)"

client() { xwininfo -id "$window" | sed -n 's/.*\(Width\|Height\): *//p' | tr '\n' ' '; }
before="$(client)"
xdotool windowsize "$window" 900 1200
wmctrl -i -r "$window" -b add,maximized_vert,maximized_horz
# The window manager answers in order: once a later request is done, these were refused.
xdotool set_window --name "Vorla Wifi" "$window"
wait_for 'xprop -id "$window" _NET_WM_STATE | grep -qv MAXIMIZED' 20
check '[ "$(client)" = "$before" ]' "resizing and maximising keep the size ($(client))"

wmctrl -i -c "$window"
if wait_for '! kill -0 "$program" 2>/dev/null' 300; then
    wait "$program"
    code=$?
    check '[ "$code" -eq 0 ]' "closing the window ends the program with $code"
else
    check false "closing the window ends the program"
    kill "$program" 2>/dev/null
fi
kill "$wm" 2>/dev/null
exit "$failed"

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
source "$(dirname "${BASH_SOURCE[0]}")/window_check_lib.sh"
if ! window_check_inside; then
    window_check_tools wmctrl
    rm -rf "$WORK"
    mkdir -p "$WORK/install" "$WORK/config"
    # The program reads zone.json beside its real file: a copy, not a link.
    cp "$PROGRAM" "$WORK/install/vorla_wifi"
    echo '{ "gatewayIp": "127.0.0.1:9", "apiPort": "9" }' >"$WORK/install/zone.json"
    window_check_enter "${BASH_SOURCE[0]}" "$@"
fi

window_check_start "$WORK"
export QT_SCALE_FACTOR=1.5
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

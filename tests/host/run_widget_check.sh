#!/usr/bin/env bash
# The floating widget of the real vorla_wifi on a virtual screen (Xvfb) under a window
# manager (openbox): a tool window (no task-bar or pager entry of its own) that takes no
# focus, even when clicked; a double click opens the minimised main window; a drag moves
# it. The zone points at a closed loopback port. Exit code 77 (skipped) when Xvfb, openbox
# or the X tools are missing.
#   run_widget_check.sh PROGRAM WORK_DIR
set -uo pipefail
PROGRAM="$1"
WORK="$2"
source "$(dirname "${BASH_SOURCE[0]}")/window_check_lib.sh"
if ! window_check_inside; then
    window_check_tools
    rm -rf "$WORK"
    mkdir -p "$WORK/install" "$WORK/config/Vorla"
    cp "$PROGRAM" "$WORK/install/vorla_wifi"
    echo '{ "gatewayIp": "127.0.0.1:9", "apiPort": "9" }' >"$WORK/install/zone.json"
    # The widget switched on, at a known place.
    printf '[General]\nvorla_floating_widget=true\nvorla_floating_widget_position="300,400"\n' \
        >"$WORK/config/Vorla/VorlaWifi.ini"
    window_check_enter "${BASH_SOURCE[0]}" "$@"
fi

window_check_start "$WORK"
"$WORK/install/vorla_wifi" >"$WORK/program.log" 2>&1 &
program=$!
finish() {
    kill "$program" 2>/dev/null
    wait "$program" 2>/dev/null
    kill "$wm" 2>/dev/null
    exit "$failed"
}

# Both windows have the program's title; the widget is the small one.
main=""
widget=""
size_of() { xwininfo -id "$1" 2>/dev/null | sed -n 's/.*\(Width\|Height\): *//p' | tr '\n' x; }
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
find_windows() {
    local id
    for id in $(xdotool search --onlyvisible --name '^Vorla Wifi$' 2>/dev/null); do
        if [ "$(size_of "$id")" = "232x92x" ]; then widget="$id"; else main="$id"; fi
    done
    [ -n "$main" ] && [ -n "$widget" ]
}
if ! wait_for 'find_windows && xprop -id "$main" _NET_FRAME_EXTENTS | grep -q =' 600; then
    echo "FAIL: the main window and the widget did not both show"
    cat "$WORK/program.log"
    failed=1
    finish
fi
active() { xdotool getactivewindow 2>/dev/null; }
# The window manager answers in order: once a later request is done, the earlier are too.
settle() { xdotool set_window --name "Vorla Wifi" "$main"; sleep 0.3; }

type="$(xprop -id "$widget" _NET_WM_WINDOW_TYPE _NET_WM_STATE)"
check 'grep -q "_NET_WM_WINDOW_TYPE_UTILITY\|_NET_WM_STATE_SKIP_TASKBAR" <<<"$type"' \
    "the widget is a tool window, left out of the task bar (${type//$'\n'/; })"
check 'xprop -id "$widget" WM_HINTS | grep -q "input focus: False"' "the widget asks for no focus"

# The focus stays in the window the user works in, also when the widget is clicked.
xdotool windowactivate --sync "$main" 2>/dev/null
wait_for '[ "$(active)" = "$main" ]' 50
xdotool mousemove --window "$widget" 60 40 click 1
settle
check '[ "$(active)" = "$main" ]' "a click on the widget leaves the focus where it was ($(active), main $main)"

# A double click opens the main window, minimised before.
xdotool windowminimize --sync "$main"
wait_for '! viewable "$main"' 50
check '! viewable "$main"' "the main window is minimised"
xdotool mousemove --window "$widget" 60 40 click --repeat 2 --delay 80 1
check 'wait_for "viewable \"$main\"" 50' "a double click on the widget opens the main window"

# A drag moves the widget.
place() { xwininfo -id "$widget" | sed -n 's/.*Absolute upper-left \(X\|Y\): *//p' | tr '\n' ' '; }
before="$(place)"
xdotool mousemove --window "$widget" 60 40 mousedown 1
for step in 1 2 3 4 5 6; do
    xdotool mousemove_relative -- 20 12
    sleep 0.05
done
xdotool mouseup 1
settle
read -r x0 y0 <<<"$before"
moved() { read -r x y <<<"$(place)"; ((x >= x0 + 80 && y >= y0 + 40)); }
wait_for moved 30
check moved "a drag moves the widget (from $before to $(place))"
finish

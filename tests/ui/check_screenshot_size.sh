#!/usr/bin/env bash
# scripts/screenshots draws at the size of the program's window: on a 1920 x 1040 work area
# a picture is 440 x 780 pixels at 100 % and 660 x 1000 at 150 % (the height limited by the
# screen), not the unlimited 660 x 1170.
#   check_screenshot_size.sh UI_SCREENSHOTS SCREEN_JSON WORK_DIR
set -uo pipefail
PROGRAM="$1"
SCREEN="$2"
WORK="$3"
failed=0
size_of() { # the width and height in a PNG's header
    local bytes
    read -ra bytes <<<"$(od -An -tu1 -j16 -N8 "$1")"
    echo "$(((bytes[0] << 24) + (bytes[1] << 16) + (bytes[2] << 8) + bytes[3]))x$(((bytes[4] << 24) + (bytes[5] << 16) + (bytes[6] << 8) + bytes[7]))"
}
for row in "1 440x780" "1.5 660x1000"; do
    read -r scale expected <<<"$row"
    rm -rf "$WORK/$scale"
    mkdir -p "$WORK/$scale"
    QT_QPA_PLATFORM="offscreen:configfile=$SCREEN" QT_SCALE_FACTOR="$scale" \
        "$PROGRAM" "$WORK/$scale" --lang fr --theme light --state home-connected \
        >"$WORK/$scale.log" 2>&1
    picture="$WORK/$scale/home-connected-fr-light.png"
    if [ ! -f "$picture" ]; then
        echo "FAIL: no picture at $scale"; cat "$WORK/$scale.log"; failed=1; continue
    fi
    actual="$(size_of "$picture")"
    if [ "$actual" = "$expected" ]; then
        echo "ok: $actual at $scale"
    else
        echo "FAIL: $actual at $scale, $expected expected"; failed=1
    fi
done
exit "$failed"

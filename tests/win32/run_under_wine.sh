#!/usr/bin/env bash
# Runs test_win32_host under wine on virtual screens (Xvfb): 150 % on a 1920 x 1040 screen
# with the console and resource checks, then 100 % on 1366 x 728. wine's prefix lives in
# the build folder, never in the user's home. Exit code 77 (skipped) when wine or Xvfb is
# missing or wine cannot start on this machine.
#   run_under_wine.sh CROSS_BUILD_DIR
set -uo pipefail
# Without address randomisation, as the Windows lane runs wine (scripts/windows-wine says why).
if [ -z "${VORLA_WINE_NORANDOM:-}" ] && setarch "$(uname -m)" -R true 2>/dev/null; then
    export VORLA_WINE_NORANDOM=1
    exec setarch "$(uname -m)" -R "$0" "$@"
fi
CROSS="$(cd "$1" && pwd)"
skip() {
    echo "SKIPPED: $*"
    exit 77
}
for tool in wine wineserver wineboot winepath xvfb-run; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ -f "$CROSS/test_win32_host.exe" ] || { echo "test_win32_host.exe is not built in $CROSS"; exit 1; }

export WINEPREFIX="$CROSS/wineprefix" WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko installer dialogs in a new prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

# wine's first start in a new prefix (wineboot) is slow: done once per build folder.
if [ ! -f "$WINEPREFIX/.vorla-ready" ]; then
    started=$(date +%s)
    rm -rf "$WINEPREFIX"
    if ! timeout 300 wineboot --init >"$CROSS/wineboot.log" 2>&1 || ! timeout 300 wineserver -w; then
        cat "$CROSS/wineboot.log"
        skip "wine cannot start on this machine (wineboot failed)"
    fi
    touch "$WINEPREFIX/.vorla-ready"
    echo "wine prefix made in $(($(date +%s) - started)) s"
fi

status=0
# screen, DPI, then the test's arguments
run_case() {
    local screen="$1" dpi="$2"
    shift 2
    echo "== $screen at $dpi DPI"
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
    wineserver -w
    timeout 300 xvfb-run -a -s "-screen 0 ${screen}x24" \
        wine "$CROSS/test_win32_host.exe" "$@" 2>&1 | grep -v '^X connection to .* broken'
    local code=${PIPESTATUS[0]}
    wineserver -k 2>/dev/null
    wineserver -w
    [ "$code" -eq 0 ] || status=1
}

probe="$(winepath -w "$CROSS/vorla_wifi.exe")"
run_case 1920x1040 144 --geometry 660x1000+630+20 --scale 1.5 --work-area 0,0,1920,1040 \
    --probe "$probe"
run_case 1366x728 96 --geometry 440x688+463+20 --scale 1 --work-area 0,0,1366,728

echo "== accessibility settings"
timeout 300 xvfb-run -a wine "$CROSS/test_win32_accessibility.exe" 2>&1 |
    grep -v '^X connection to .* broken'
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1
wineserver -k 2>/dev/null
wineserver -w
exit "$status"

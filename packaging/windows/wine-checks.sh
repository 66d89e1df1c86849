# The Windows package's checks under wine, sourced by scripts/windows-wine once its prefix and
# server are up (WINEPREFIX, BUILD, ROOT, test_path, windows_path and log are set there):
#   smoke_run DIR OUT LABEL  the program in DIR against the Windows-built zone simulator, with
#                            the fake netsh/reg standing in for the system's; records in OUT
#   installer_checks         the installer: an upgrade over an older version, the installed
#                            program's smoke run, the uninstaller with and without the settings
#   package_checks           signatures and version information of the package's binaries
#   reproducible_check       the program built and packaged again elsewhere: the same bytes
# Each prints what it saw and returns non-zero when a check failed.

ZONE_FILE="$ROOT/tools/hotspot_sim/demo_zone.json"
SYSTEM32="$WINEPREFIX/drive_c/windows/system32"
# The program's voucher in the Credential Manager, as wine keeps it.
CREDENTIAL_KEY='HKCU\Software\Wine\Credential Manager\Generic: Vorla Wifi/voucher'

reg_value() { # KEY VALUE: the value's data, or nothing (with wine's own reg.exe)
    wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$2 *REG_[A-Z_]* *//p" | head -n1
}

start_simulator() { # OUT: starts it, sets sim_pid, http_port, api_port
    local out="$1" line
    WINEPATH="$test_path" wine "$BUILD/bin/hotspot_sim.exe" --listen 127.0.0.1 --http-port 0 \
        --api-port 0 --config "$(windows_path "$ZONE_FILE")" --traffic 40000 --no-chap \
        >"$out/hotspot_sim.log" 2>&1 &
    sim_pid=$!
    for _ in $(seq 1 300); do
        grep -q '^hotspot_sim: http://' "$out/hotspot_sim.log" 2>/dev/null && break
        kill -0 "$sim_pid" 2>/dev/null || break
        sleep 0.1
    done
    line="$(grep -m1 '^hotspot_sim: http://' "$out/hotspot_sim.log")" ||
        { cat "$out/hotspot_sim.log"; echo "the simulator did not start"; return 1; }
    http_port="$(sed -E 's|^hotspot_sim: http://127\.0\.0\.1:([0-9]+) api .*|\1|' <<<"$line")"
    api_port="$(sed -E 's|.* api 127\.0\.0\.1:([0-9]+).*|\1|' <<<"$line")"
}

# Ends the program's wine process started by us, for good before anything starts it again (one
# instance per user).
end_program() {
    kill "$1" 2>/dev/null || true
    for _ in $(seq 1 50); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

program_window() { xwininfo -root -tree 2>/dev/null | grep '"Vorla Wifi"' | grep -v ' 1x1+' >/dev/null; }

smoke_run() {
    local dir="$1" out="$2" label="$3" status=0
    mkdir -p "$out"
    start_simulator "$out" || { echo "$label: FAILED, no simulator"; return 1; }
    local api_user api_password
    api_user="$(sed -n '/"api"/,/}/s/.*"user": *"\([^"]*\)".*/\1/p' "$ZONE_FILE" | head -n1)"
    api_password="$(sed -n '/"api"/,/}/s/.*"password": *"\([^"]*\)".*/\1/p' "$ZONE_FILE" | head -n1)"
    cat >"$dir/zone.json" <<EOF
{
    "gatewayIp": "127.0.0.1:$http_port",
    "apiPort": "$api_port",
    "apiUser": "$api_user",
    "apiPassword": "$api_password"
}
EOF

    # A voucher logged in on the zone from this computer (a plain login: --no-chap above) and
    # remembered by the program, so that its first refresh reads a live session over the API.
    local answer=""
    exec 3<>"/dev/tcp/127.0.0.1/$http_port"
    printf 'GET /login?username=VXKQTP&password=VXKQTP HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3
    read -r -t 10 answer <&3 || true
    exec 3<&-
    echo "$label: voucher login on the simulator: ${answer:-no answer}"
    wine reg add 'HKCU\Software\Vorla\VorlaWifi' /v vorla_voucher /t REG_SZ /d VXKQTP /f >/dev/null
    wine reg add 'HKCU\Software\Vorla\VorlaWifi' /v vorla_voucher_mode /t REG_SZ /d true /f >/dev/null

    # The program starts the system's netsh and reg by full path. Wine runs its own built-in
    # tools there whatever file stands in system32, unless told to load the file (the DLL
    # override below, given to the program alone: the lane's own "wine reg" stays wine's).
    # The fake, already on the zone's network, finds Qt Core in the program's folder, its
    # current folder, as Windows' DLL search allows; nothing of it goes into system32.
    local tool
    for tool in netsh reg; do
        cp "$SYSTEM32/$tool.exe" "$out/$tool.exe.wine"
        cp "$BUILD/fake_netsh.exe" "$SYSTEM32/$tool.exe"
    done
    cat >"$out/netsh_state.json" <<'EOF'
{ "currentSsid": "Vorla-WifiZone-0305550199", "inRange": ["Vorla-WifiZone-0305550199"] }
EOF

    # Nothing else on the path: the folder must carry everything. No graphics API is chosen:
    # wine's shader compiler rejects Qt Quick's Direct3D 11 shaders, as a broken driver would,
    # and the program must find that out and draw with the software renderer. The
    # program's own debug log goes to a file (VORLA_WIFI_LOG): under wine, Qt's default message
    # output reaches neither a redirected stderr nor the debugger channel. Wine's loaddll
    # channel lists every DLL the program loads.
    (cd "$dir" && FAKE_NETSH_STATE="$(windows_path "$out/netsh_state.json")" \
        WINEDLLOVERRIDES="$WINEDLLOVERRIDES;netsh.exe,reg.exe=n" WINEDEBUG=-all,+loaddll \
        VORLA_WIFI_LOG="$(windows_path "$out/vorla_wifi_debug.log")" \
        exec wine ./vorla_wifi.exe >"$out/vorla_wifi.log" 2>&1) &
    local app_pid=$! window=""
    # Shown, and the first refresh has asked the router for the active session.
    for _ in $(seq 1 900); do
        window="$(xwininfo -root -tree 2>/dev/null | grep '"Vorla Wifi"' | grep -v ' 1x1+' | head -n1 || true)"
        [ -n "$window" ] && grep -q '^hotspot_sim: api /ip/hotspot/user/profile/print' "$out/hotspot_sim.log" && break
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    sleep 2 # the screen rebuilds from the reading
    # The window's own area of the screen, as xwininfo gives it (WxH+X+Y).
    local geometry running=yes
    geometry="$(grep -oE ' [0-9]+x[0-9]+\+[0-9]+\+[0-9]+' <<<"$window" | head -n1 | tr -d ' ')"
    import -window root ${geometry:+-crop "$geometry"} "$out/screenshot.png" 2>/dev/null || true
    kill -0 "$app_pid" 2>/dev/null || running=no
    # The router goes away: the next refresh (one every 15 s) fails, and the program's debug log
    # then holds its exchange log, the API exchanges of the refreshes before, as the program saw them.
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
    local debug_log="$out/vorla_wifi_debug.log"
    for _ in $(seq 1 300); do
        grep -q 'HotspotRepository API failed' "$debug_log" 2>/dev/null && break
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    end_program "$app_pid"
    for tool in netsh reg; do mv -f "$out/$tool.exe.wine" "$SYSTEM32/$tool.exe"; done

    echo "--- $label: simulator log"
    cat "$out/hotspot_sim.log"
    echo "--- $label: the program's debug log"
    cat "$debug_log" 2>/dev/null || echo "(none written)"
    local size width height
    size="$(grep -oE ' [0-9]+x[0-9]+\+' <<<"$window" | head -n1 | tr -d ' +')"
    if [ -z "$window" ]; then
        echo "$label: FAILED, no window titled \"Vorla Wifi\""; status=1
    else
        # The X window is the client area: the 440 x 780 window less the frame that Windows
        # counts in it (wine draws no frame without a window manager).
        width="${size%x*}" height="${size#*x}"
        if ((width > 440 || width < 400 || height > 780 || height < 720)); then
            echo "$label: FAILED, the window's client area is $size (window 440x780)"; status=1
        else
            echo "$label: window \"Vorla Wifi\", client area $size (window 440x780)"
        fi
    fi
    grep -q '^hotspot_sim: session started for VXKQTP' "$out/hotspot_sim.log" ||
        echo "$label: note: the voucher login on the simulator did not start a session"
    [ "$running" = yes ] || { echo "$label: FAILED, the program ended by itself"; tail -n 20 "$out/vorla_wifi.log"; status=1; }
    if grep -q '^hotspot_sim: api /ip/hotspot/active/print' "$out/hotspot_sim.log"; then
        echo "$label: the first refresh read the active session over the RouterOS API"
    else
        echo "$label: FAILED, the first refresh never reached the simulator's API"; status=1
    fi
    if grep -q '^\[send\] /ip/hotspot/active/print' "$debug_log" 2>/dev/null; then
        echo "$label: the program's debug log shows its API exchange with the simulator"
    else
        echo "$label: FAILED, the program's debug log shows no API exchange"; status=1
    fi
    # The voucher left in the registry as an older version kept it: in the Credential Manager
    # now (wine keeps its credentials in its own registry), and gone from the settings.
    if [ -z "$(reg_value 'HKCU\Software\Vorla\VorlaWifi' vorla_voucher)" ] &&
        wine reg query "$CREDENTIAL_KEY" >/dev/null 2>&1; then
        echo "$label: the registry's voucher moved to the Credential Manager"
    else
        echo "$label: FAILED, the registry's voucher did not move to the Credential Manager"; status=1
    fi
    # The fake must have been the one called: wine's own netsh would leave no record.
    local calls="$out/netsh_state.json.calls"
    if grep -q '^\["netsh",' "$calls" 2>/dev/null; then
        echo "$label: the fake netsh was called $(grep -c '^\["netsh",' "$calls") times," \
            "first $(grep -m1 '^\["netsh",' "$calls")"
    else
        echo "$label: FAILED, the fake netsh recorded no call"; status=1
    fi
    # What the program loaded from its folder, and what it carries without loading it.
    local loaded="$out/loaded_dlls.txt" name unused
    name="$(basename "$dir")"
    tr -d '\r' <"$out/vorla_wifi.log" | sed -n 's/.*Loaded L"\([^"]*\)".*/\1/p' |
        sed 's/\\\\/\\/g; s|\\|/|g' | grep -F "/$name/" | sed "s|.*/$name/||" |
        tr 'A-Z' 'a-z' | sort -u >"$loaded" || true
    unused="$(cd "$dir" && find . -iname '*.dll' | sed 's|^\./||' | tr 'A-Z' 'a-z' | sort |
        comm -23 - "$loaded" | paste -sd' ')"
    echo "$label: loaded $(wc -l <"$loaded") DLLs from its folder${unused:+; shipped but not loaded in this run: $unused}"
    [ -s "$out/screenshot.png" ] && echo "$label: screenshot $out/screenshot.png"
    # Drawn, not blank: a drawn screen has text, icons and cards, a blank one a colour or two.
    local colours
    colours="$(identify -format '%k' "$out/screenshot.png" 2>/dev/null || echo 0)"
    if [ "$colours" -gt 16 ]; then
        echo "$label: the window is drawn ($colours colours)"
    else
        echo "$label: FAILED, the window is blank ($colours colours)"; status=1
    fi
    grep -h 'SceneGraph.probe' "$out/vorla_wifi_debug.log" 2>/dev/null | sed "s/^/$label: /" || true
    return "$status"
}

# --- Signatures and version information ---------------------------------------------------------
# Our binaries, in the portable folder and the installer itself: each signed (when a certificate
# is named; VORLA_SIGN_CA is the root to check against, by default the certificate itself) and
# each with its version information.
# Linked without a time stamp: the PE header's is 0 in the build's binaries.
no_link_time() { x86_64-w64-mingw32-objdump -p "$1" | grep -E '^Time/Date[[:space:]]+Thu Jan  1 00:00:00 1970$' >/dev/null; }
verified() { osslsigncode verify -CAfile "${VORLA_SIGN_CA:-$VORLA_SIGN_CERT}" -in "$1" >/dev/null 2>&1; }
package_checks() {
    local status=0 file version
    version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")"
    for file in "$BUILD/VorlaWifi/vorla_wifi.exe" "$BUILD"/VorlaWifi-*-setup.exe; do
        if [ -n "${VORLA_SIGN_CERT:-}" ]; then
            if verified "$file"; then
                echo "package: $(basename "$file") signed, the signature verified"
            else
                echo "package: FAILED, $(basename "$file"): no valid signature"; status=1
            fi
        fi
        if x86_64-w64-mingw32-windres -i "$file" -O rc 2>/dev/null |
            grep -E "VALUE \"ProductVersion\", L?\"$version" >/dev/null; then
            echo "package: $(basename "$file") carries its version information ($version)"
        else
            echo "package: FAILED, $(basename "$file") carries no version information $version"; status=1
        fi
    done
    [ -n "${VORLA_SIGN_CERT:-}" ] || echo "package: unsigned (no VORLA_SIGN_CERT)"
    for file in "$BUILD/bin/vorla_wifi.exe"; do
        if no_link_time "$file"; then
            echo "package: $(basename "$file") linked without a time stamp"
        else
            echo "package: FAILED, $(basename "$file") carries a link time stamp"; status=1
        fi
    done
    # The manifests passed their check when packaged; the check must also see a fault.
    local broken="$BUILD/winget-broken"
    rm -rf "$broken"
    cp -r "$BUILD/winget" "$broken"
    sed -i '/^License:/d' "$broken"/*.locale.*.yaml
    if python3 "$ROOT/packaging/windows/winget" check "$broken" 2>/dev/null; then
        echo "package: FAILED, the winget check passed manifests without a License"; status=1
    else
        echo "package: winget manifests checked; one without its License is refused"
    fi
    rm -rf "$broken"
    return "$status"
}

# --- The installer ------------------------------------------------------------------------------
UNINSTALL_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\VorlaWifi'
RUN_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
SETTINGS_KEY='HKCU\Software\Vorla\VorlaWifi'

check() { # DESCRIPTION COMMAND...: one line, and the failure counted
    if "${@:2}"; then
        echo "installer: $1"
    else
        echo "installer: FAILED, $1"
        installer_status=1
    fi
}
has_value() { [ -n "$(reg_value "$1" "$2")" ]; }
no_value() { [ -z "$(reg_value "$1" "$2")" ]; }
no_key() { ! wine reg query "$1" >/dev/null 2>&1; }
value_is() { [ "$(reg_value "$1" "$2")" = "$3" ]; }
value_matches() { grep -qE "$3" <<<"$(reg_value "$1" "$2")"; }

# The uninstaller copies itself to a temporary folder, starts that copy and ends at once:
# its work is over when the program and the uninstaller are gone from the folder.
wait_uninstalled() {
    for _ in $(seq 1 600); do
        [ ! -e "$1/uninstall.exe" ] && [ ! -e "$1/vorla_wifi.exe" ] && ! pgrep -f 'Au_\.exe' >/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# The installed files, each with its hash, against the portable folder's.
same_files() {
    diff <(cd "$1" && find . -type f ! -name uninstall.exe ! -name zone.json | sort | xargs -d '\n' sha256sum) \
        <(cd "$BUILD/VorlaWifi" && find . -type f | sort | xargs -d '\n' sha256sum) >/dev/null
}

installer_checks() {
    installer_status=0
    local setup version local_appdata programs instdir shortcut out="$BUILD/installer-test"
    setup="$(ls "$BUILD"/VorlaWifi-*-setup.exe | head -n1)"
    version="$(basename "$setup")"
    version="${version#VorlaWifi-}"
    version="${version%-setup.exe}"
    local_appdata="$(winepath -u "$(wine cmd /c echo %LOCALAPPDATA% | tr -d '\r')")"
    programs="$(winepath -u "$(wine cmd /c echo %APPDATA% | tr -d '\r')")/Microsoft/Windows/Start Menu/Programs"
    instdir="$local_appdata/Programs/Vorla Wifi"
    shortcut="$programs/Vorla Wifi.lnk"
    rm -rf "$out" "$instdir"
    mkdir -p "$out"
    wine reg delete 'HKCU\Software\Vorla' /f >/dev/null 2>&1 || true
    wine reg delete "$UNINSTALL_KEY" /f >/dev/null 2>&1 || true
    wine reg delete "$RUN_KEY" /v VorlaWifi /f >/dev/null 2>&1 || true

    # An older version first, uncompressed for speed, with a file this version no longer has.
    printf 'SetOutPath "$INSTDIR\\plugins\\imageformats"\nFile "%s"\n' "$out/qold.dll" \
        | cat "$BUILD/installer/files.nsh" - >"$out/files-old.nsh"
    # Its uninstaller takes its own files and folders away, as the package's lists do.
    printf 'Delete "$INSTDIR\\plugins\\imageformats\\qold.dll"\nRMDir "$INSTDIR\\plugins\\imageformats"\n' \
        | cat - "$BUILD/installer/unfiles.nsh" >"$out/unfiles-old.nsh"
    echo "a plug-in of the old version" >"$out/qold.dll"
    makensis -V1 -INPUTCHARSET UTF8 -DVERSION=0.9.0 -DVERSION_QUAD=0.9.0.1 -DNO_COMPRESS \
        -DFILES="$out/files-old.nsh" -DUNFILES="$out/unfiles-old.nsh" \
        -DICON="$ROOT/host/win32/vorla_wifi.ico" -DOUTFILE="$out/VorlaWifi-0.9.0-setup.exe" \
        "$ROOT/packaging/windows/installer.nsi" >/dev/null
    check "the older version installed silently, starting with Windows" \
        wine "$out/VorlaWifi-0.9.0-setup.exe" /S /AUTOSTART=1
    check "the older version is 0.9.0 in Apps & features" value_is "$UNINSTALL_KEY" DisplayVersion 0.9.0
    check "the older version's own file is there" test -f "$instdir/plugins/imageformats/qold.dll"
    wine reg add "$SETTINGS_KEY" /v vorla_locale /t REG_SZ /d mg /f >/dev/null

    # This version over it.
    check "the upgrade ran silently" wine "$setup" /S
    check "Apps & features shows $version" value_is "$UNINSTALL_KEY" DisplayVersion "$version"
    check "... with its name, publisher and icon" eval \
        'value_is "$UNINSTALL_KEY" DisplayName "Vorla Wifi" && value_is "$UNINSTALL_KEY" Publisher "Vorla Studio" &&
         value_matches "$UNINSTALL_KEY" DisplayIcon "vorla_wifi\.exe\"?,0$"'
    check "... its size" value_matches "$UNINSTALL_KEY" EstimatedSize '^0x0*[1-9a-f][0-9a-f]*$'
    check "... and how to uninstall it, also silently" eval \
        'value_matches "$UNINSTALL_KEY" UninstallString "uninstall\.exe\"?$" &&
         value_matches "$UNINSTALL_KEY" QuietUninstallString "uninstall\.exe\"? /S$"'
    check "the upgrade took the older version's file away" test ! -e "$instdir/plugins/imageformats/qold.dll"
    check "the installed files are the portable folder's, byte for byte" same_files "$instdir"
    check "the settings stayed" value_is "$SETTINGS_KEY" vorla_locale mg
    check "the start with Windows stayed, with the installed program started hidden" \
        value_matches "$RUN_KEY" VorlaWifi 'Programs\\Vorla Wifi\\vorla_wifi\.exe" --autostart$'
    check "the Start-menu shortcut points at the installed program" \
        eval 'grep -qa "vorla_wifi.exe" "$shortcut"'
    if [ -n "${VORLA_SIGN_CERT:-}" ]; then
        check "the installed uninstaller is signed" \
            verified "$instdir/uninstall.exe"
    fi

    # The installed program, started as its shortcut starts it (from its folder).
    rm -rf "$BUILD/smoke-installed"
    smoke_run "$instdir" "$BUILD/smoke-installed" "installed program" || installer_status=1

    # The running program is not replaced under itself: the installer says so (exit code 3
    # when silent) and leaves everything as it was.
    (cd "$instdir" && QSG_RHI_BACKEND=opengl exec wine ./vorla_wifi.exe >/dev/null 2>&1) &
    local running_pid=$! code=0
    for _ in $(seq 1 600); do
        program_window && break
        sleep 0.1
    done
    wine "$setup" /S || code=$?
    end_program "$running_pid"
    check "an installer over the running program refuses (exit code $code, 3 expected)" test "$code" -eq 3
    check "... and leaves the installed files as they were" same_files "$instdir"

    # Uninstalled, the settings kept: zone.json, which the smoke run put there, stays too.
    check "the uninstaller ran silently" wine "$instdir/uninstall.exe" /S
    check "... and finished" wait_uninstalled "$instdir"
    check "the program's files are gone, zone.json left" \
        eval '[ "$(cd "$instdir" && find . -mindepth 1)" = ./zone.json ]'
    check "the shortcut is gone" test ! -e "$shortcut"
    check "the Apps & features entry is gone" no_key "$UNINSTALL_KEY"
    check "the start with Windows is gone" no_value "$RUN_KEY" VorlaWifi
    check "the settings are kept" value_is "$SETTINGS_KEY" vorla_locale mg
    check "the voucher in the Credential Manager is kept" wine reg query "$CREDENTIAL_KEY"

    # Installed again without the start with Windows, then uninstalled with the settings.
    check "installed again, not starting with Windows" wine "$setup" /S /AUTOSTART=0
    check "... no start with Windows" no_value "$RUN_KEY" VorlaWifi
    check "the uninstaller ran silently with /PURGE" wine "$instdir/uninstall.exe" /S /PURGE
    check "... and finished" wait_uninstalled "$instdir"
    check "the program's folder is gone, zone.json with it" test ! -e "$instdir"
    check "the settings are gone" no_key "$SETTINGS_KEY"
    check "the voucher in the Credential Manager is gone" no_key "$CREDENTIAL_KEY"
    return "$installer_status"
}

# --- Reproducible -------------------------------------------------------------------------------
# The program and its library built once more from the same commit, in another folder at the
# same depth (with ccache, if the first build had it, the same relative paths), and packaged:
# every file of the program folder, its debug files, the zip, the installer and the manifests
# must be the same bytes as the first package's.
reproducible_check() {
    local again="$ROOT/build-windows-again" differ started=$SECONDS
    rm -rf "$again"
    cmake -S "$ROOT" -B "$again" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORLA_BUILD_TESTS=OFF \
        -DCMAKE_TOOLCHAIN_FILE="$QT_WIN/lib/cmake/Qt6/qt.toolchain.cmake" \
        -DQT_CHAINLOAD_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
        -DQT_HOST_PATH="$VORLA_QT_HOST" -DQT_HOST_PATH_CMAKE_DIR="$VORLA_QT_HOST/lib/cmake" >/dev/null
    cmake --build "$again" --target vorla_wifi -j "${VORLA_WINDOWS_JOBS:-6}" >"$again/build.log" ||
        { tail -n 20 "$again/build.log"; echo "reproducible: FAILED, the second build failed"; return 1; }
    "$ROOT/packaging/windows/package" "$again" "$QT_WIN" "$VORLA_QT_HOST" "$again/package" >/dev/null
    hashes() { (cd "$1" && find VorlaWifi debug winget VorlaWifi.zip VorlaWifi-*-setup.exe -type f | sort |
        xargs -d '\n' sha256sum); }
    if differ="$(diff <(hashes "$BUILD") <(hashes "$again/package"))"; then
        echo "reproducible: built and packaged again in $((SECONDS - started)) s, the same" \
            "$(hashes "$BUILD" | wc -l) files, byte for byte (installer" \
            "$(sha256sum "$again"/package/VorlaWifi-*-setup.exe | cut -c1-16)...)"
        rm -rf "$again"
    else
        echo "reproducible: FAILED, a second build and packaging differ (kept in $again):"
        echo "$differ"
        return 1
    fi
}

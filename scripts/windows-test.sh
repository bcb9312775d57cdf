# The Windows build's tests under Wine, sourced by scripts/windows --test.
#
# Wine runs the Windows programs on this machine; its odbc32 hands the ODBC calls
# to the host's unixODBC and PostgreSQL driver, so the Windows client reaches a
# throwaway cluster on 127.0.0.1 as it would reach the floor's server.

win_test_failures=0
win_test_fail() {
    win_log "FAIL: $*"
    win_test_failures=$((win_test_failures + 1))
}
win_test_pass() { win_log "ok: $*"; }

# A Wine of its own in the cache, and the folders the programs find their DLLs in.
win_wine_setup() {
    export WINEPREFIX=$WIN_CACHE/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    export WINEARCH=win64
    local folder path=
    for folder in $(win_dll_folders); do
        path="$path;Z:${folder//\//\\}"
    done
    export WINEPATH=${path#;}
    if [ ! -d "$WINEPREFIX/drive_c" ]; then
        win_log "making a Wine prefix in $WINEPREFIX"
        wineboot -i >/dev/null 2>&1 || true
    fi
    wineserver -w
}

# Runs a Qt Test program under Wine; its log goes to a file, since Wine does not
# pass a Windows program's console output through a Unix pipe.
win_run_qtest() {
    local exe=$1 log=$2
    wine "$exe" -o "Z:${log//\//\\},txt" >/dev/null 2>&1 || true
    grep -q '^Totals: [0-9]* passed, 0 failed' "$log"
}

win_test_rules() {
    local build=$1 name
    cmake --build "$build" --parallel "$jobs" --target piecework_rules_tests >&2
    while read -r name; do
        [ -n "$name" ] || continue
        if win_run_qtest "$build/tests/$name.exe" "$build/test-logs/$name.txt"; then
            win_test_pass "$name"
        else
            win_test_fail "$name (log: $build/test-logs/$name.txt)"
        fi
    done <"$build/rules_tests.txt"
}

# The installer installs, the installed program answers, the uninstaller removes
# what was installed; all silently.
win_test_installer() {
    local build=$1 installer=$2
    local folder="$WINEPREFIX/drive_c/Program Files/Piecework"
    rm -rf "$folder"
    wine "$installer" /S >/dev/null 2>&1
    wineserver -w
    if [ -f "$folder/piecework.exe" ] && [ -f "$folder/plugins/platforms/qwindows.dll" ] \
        && [ -f "$folder/plugins/sqldrivers/qsqlodbc.dll" ] && [ -f "$folder/qt.conf" ] \
        && [ -f "$folder/translations/qtbase_ru.qm" ] && [ -f "$folder/uninstall.exe" ]; then
        win_test_pass "the installer installs the program, its plugins and translations"
    else
        win_test_fail "the installer left $folder incomplete"
        return
    fi
    local version
    version=$(wine "$folder/piecework.exe" --version 2>/dev/null | tr -d '\r' | head -n1)
    if [[ $version == "piecework "*"(build "*")" ]]; then
        win_test_pass "the installed program answers --version: $version"
    else
        win_test_fail "the installed program's --version printed '$version'"
    fi
    wine "$folder/uninstall.exe" /S >/dev/null 2>&1
    # The uninstaller copies itself away and runs from there: wait for it.
    wineserver -w
    if [ ! -e "$folder/piecework.exe" ]; then
        win_test_pass "the uninstaller removes the program"
    else
        win_test_fail "the uninstaller left the program in $folder"
    fi
}

win_install_test_tools() {
    local missing=() package status
    for package in wine64 xvfb xauth x11-utils poppler-utils postgresql-15; do
        status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
        [ "$status" = installed ] || missing+=("$package")
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        win_log "installing ${missing[*]}"
        local sudo=()
        [ "$(id -u)" -eq 0 ] || sudo=(sudo)
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y "${missing[@]}"
    fi
}

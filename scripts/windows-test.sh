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

# A Wine of its own in the cache (or where PIECEWORK_WINE_PREFIX says), and the
# folders the programs find their DLLs in.
win_wine_setup() {
    export WINEPREFIX=${PIECEWORK_WINE_PREFIX:-$WIN_CACHE/wine} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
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
    # shellcheck disable=SC2086 # the program and its own arguments
    wine $exe -o "Z:${log//\//\\},txt" >/dev/null 2>&1 || true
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
    win_install_packages wine64 xvfb xauth x11-utils poppler-utils postgresql-15
}

# A throwaway cluster on 127.0.0.1 with a demo floor, and settings for the Linux and
# the Windows client that reach it there, with an economist's code set by the
# Linux client. Sets WIN_TEST_DIR, WIN_TEST_DATABASE, WIN_TEST_CODE.
win_start_floor() {
    WIN_TEST_DIR=$(mktemp -d /tmp/pwwin.XXXXXX)
    WIN_TEST_DATABASE=piecework_windows
    WIN_TEST_CODE=abcdef
    # shellcheck source=pgcluster.sh
    . scripts/pgcluster.sh
    PGC_TCP_PORT=free pgc_start "$WIN_TEST_DIR/pg" throwaway || return 1
    createdb -E UTF8 --lc-ctype=C.UTF-8 --lc-collate=C.UTF-8 -T template0 "$WIN_TEST_DATABASE"
    local sql
    for sql in db/schema.sql db/roles.sql; do
        psql -X -q -v ON_ERROR_STOP=1 -d "$WIN_TEST_DATABASE" -f "$sql" >/dev/null
    done
    psql -X -q -v ON_ERROR_STOP=1 -d "$WIN_TEST_DATABASE" -v workers=12 -v records=900 -v months=3 \
        -f db/demo_data.sql >/dev/null
    printf '[server]\nuser=%s\nport=%s\n' "$PIECEWORK_PGUSER" "$PIECEWORK_PGTCP_PORT" >"$WIN_TEST_DIR/linux.conf"
    chmod 600 "$WIN_TEST_DIR/linux.conf"
    printf '%s\n' "$WIN_TEST_CODE" | "$WIN_LINUX_PROGRAM" --settings="$WIN_TEST_DIR/linux.conf" --set-code=economist
    # The Windows client goes through Wine's odbc32 to the host's driver manager,
    # where the driver is registered under its Linux name.
    { cat "$WIN_TEST_DIR/linux.conf"; printf '\n[server]\ndriver=PostgreSQL Unicode\n'; } >"$WIN_TEST_DIR/windows.conf"
    # QSettings reads one [server] group from either half.
    sed -i '0,/^\[server\]$/!{/^\[server\]$/d}' "$WIN_TEST_DIR/windows.conf"
}

# The folder stays for a look when a test failed.
win_stop_floor() {
    pgc_stop || true
    if [ "$win_test_failures" -eq 0 ]; then
        rm -rf "$WIN_TEST_DIR"
    else
        win_log "the tests' files are kept in $WIN_TEST_DIR"
    fi
}

# Wine's Windows sees the host's fonts; the layouts' Windows fonts are given the
# stand-ins the Linux client uses, so both lay the reports out alike.
win_font_stand_ins() {
    local pair
    for pair in "Arial=Liberation Sans" "Tahoma=DejaVu Sans" "Microsoft Sans Serif=Liberation Sans"; do
        wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "${pair%%=*}" /d "${pair#*=}" /f >/dev/null 2>&1
    done
    wineserver -w
}

# The words of each page of a PDF, sorted, a line each, with a line per page's end.
win_words_by_page() {
    local pages page
    pages=$(pdfinfo "$1" | sed -n 's/^Pages: *//p')
    for page in $(seq 1 "$pages"); do
        pdftotext -f "$page" -l "$page" "$1" - | tr -s ' \n\f' '\n\n\n' | sed '/^$/d' | sort
        echo "-- $page"
    done
}

# Every printed period report of last month, by the Linux client and by the Windows
# client of the same commit, on one database: the same words on the same pages. Both
# pass the version gate, since both carry the stamp of the commit they are built from.
win_test_reports() {
    local build=$1 month report status
    month=$(date -d "$(date +%Y-%m-01) -1 day" +%Y-%m)
    win_font_stand_ins
    for report in workers products detailed-workers detailed-products; do
        local linux=$WIN_TEST_DIR/linux-$report.pdf windows=$WIN_TEST_DIR/windows-$report.pdf
        status=0
        LC_ALL=ru_RU.UTF-8 LANG=ru_RU.UTF-8 PIECEWORK_ACCESS_CODE=$WIN_TEST_CODE "$WIN_LINUX_PROGRAM" \
            --settings="$WIN_TEST_DIR/linux.conf" --report=$report --month="$month" --out="$linux" \
            "$WIN_TEST_DATABASE" 127.0.0.1 || status=$?
        if [ $status -ne 0 ]; then
            win_test_fail "the Linux client's report $report (exit $status)"
            continue
        fi
        LC_ALL=ru_RU.UTF-8 LANG=ru_RU.UTF-8 PIECEWORK_ACCESS_CODE=$WIN_TEST_CODE \
            wine "$build/stage/piecework.exe" "--settings=Z:${WIN_TEST_DIR//\//\\}\\windows.conf" \
            --report=$report --month="$month" "--out=Z:${windows//\//\\}" "$WIN_TEST_DATABASE" 127.0.0.1 \
            2>"$WIN_TEST_DIR/windows-$report.err" || status=$?
        if [ $status -ne 0 ]; then
            win_test_fail "the Windows client's report $report (exit $status: $(tr -d '\r' <"$WIN_TEST_DIR/windows-$report.err"))"
            continue
        fi
        # Word for word, page by page: the two desktops' font engines may place a word
        # a point apart, which can change the order a text extractor reads them in.
        if [ "$(pdfinfo "$linux" | grep '^Pages:')" = "$(pdfinfo "$windows" | grep '^Pages:')" ] \
            && cmp -s <(win_words_by_page "$linux") <(win_words_by_page "$windows"); then
            win_test_pass "the report $report reads the same from both clients"
        else
            win_test_fail "the report $report differs between the clients ($linux, $windows)"
        fi
    done
}

# A private X display for Wine, where the windows of Windows' own platform open:
# sets WIN_DISPLAY. win_stop_display ends it.
win_start_display() {
    WIN_DISPLAY=:$((90 + RANDOM % 400))
    Xvfb "$WIN_DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    WIN_XVFB=$!
    sleep 1
}

win_stop_display() {
    kill "$WIN_XVFB" 2>/dev/null || true
    wait "$WIN_XVFB" 2>/dev/null || true
}

# The client opens its login window under Windows' own platform, on a private X
# display for Wine, and is closed again.
win_test_login_window() {
    local build=$1 display shown=
    win_start_display
    display=$WIN_DISPLAY
    DISPLAY=$display LC_ALL=ru_RU.UTF-8 LANG=ru_RU.UTF-8 \
        wine "$build/stage/piecework.exe" "--settings=Z:${WIN_TEST_DIR//\//\\}\\windows.conf" \
        "$WIN_TEST_DATABASE" 127.0.0.1 >/dev/null 2>&1 &
    local client=$! tries
    for tries in $(seq 1 60); do
        if DISPLAY=$display xwininfo -root -tree 2>/dev/null | grep -q 'Авторизация (build: '; then
            shown=1
            break
        fi
        sleep 0.5
    done
    wineserver -k >/dev/null 2>&1 || true
    wait "$client" 2>/dev/null || true
    win_stop_display
    if [ -n "$shown" ]; then
        win_test_pass "the login window opens under the Windows platform"
    else
        win_test_fail "no login window appeared under Wine"
    fi
}

# The client's tests that need a server, run under Wine against the same cluster on
# 127.0.0.1. The tests of what only Linux has (Unix socket folders, the socket relay,
# cron, the Linux desktop's entry) are not built for Windows (tests/CMakeLists.txt);
# inside these, the cases that need Linux alone (file modes, /proc, signals, a Linux
# program whose end a Windows program cannot wait for under Wine) are skipped there,
# each saying why.
WIN_SERVER_TESTS=(
    core_tst_data_module core_tst_dataset_fetch app_tst_login_window app_tst_schema_version
    journal_tst_day_hours journal_tst_record_editor journal_tst_record_save journal_tst_shift_journal
    reference_tst_list_openers reference_tst_list_search_keys reference_tst_norms_window
    reference_tst_operation_editor reference_tst_operation_types reference_tst_products reference_tst_workers
    reliability_tst_day_cell_bounds reliability_tst_norms_two_clients reliability_tst_racing_clients
    reliability_tst_two_writers reports_tst_period_reports
    core_tst_connection core_tst_user_locale history_tst_change_words reference_tst_reference_rules
    app_tst_window_look reference_tst_operation_list timesheet_tst_timesheet_window
    app_tst_set_code history_tst_change_log history_tst_change_report timesheet_tst_timesheet_print
    app_tst_access_codes app_tst_version_gate reliability_tst_output_files reliability_tst_bounded_waits
    app_tst_read_only_server
    reliability_tst_hostile_input
    reliability_tst_role_paths
    reliability_tst_pay_rules
    reliability_tst_database_roles
    reliability_tst_connection_injection
    reliability_tst_direction_controls
    reports_tst_period_layouts
    reports_tst_report_engine
    reports_tst_report_fit
    reports_tst_excel_export
    reports_tst_headless_report
    reports_tst_report_texts
    reports_tst_reports_window
    reliability_tst_broken_connections
    reliability_tst_secrets
)

win_test_server_suite() {
    local build=$1 name
    PGOPTIONS='-c client_min_messages=warning' psql -X -q -v ON_ERROR_STOP=1 -c \
        "CREATE DATABASE piecework_template ENCODING 'UTF8' LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8' TEMPLATE template0"
    for sql in db/schema.sql db/roles.sql; do
        PGOPTIONS='-c client_min_messages=warning' psql -X -q -v ON_ERROR_STOP=1 -d piecework_template -f "$sql" >/dev/null
    done
    local tests=()
    for name in "${WIN_SERVER_TESTS[@]}"; do
        [[ $name =~ ${PIECEWORK_WINDOWS_TESTS:-.} ]] && tests+=("$name")
    done
    [ "${#tests[@]}" -gt 0 ] || return 0
    cmake --build "$build" --parallel "$jobs" --target "${tests[@]}" >&2
    # The plugins the tests load, beside them as Qt looks for them.
    mkdir -p "$build/tests/platforms" "$build/tests/sqldrivers"
    cp "$WIN_QT/plugins/platforms/qoffscreen.dll" "$build/tests/platforms/"
    cp "$WIN_QT/plugins/sqldrivers/qsqlodbc.dll" "$build/tests/sqldrivers/"
    # Qt's Russian texts, found through qt.conf as in the installed program's folder.
    mkdir -p "$build/tests/translations"
    cp /usr/share/qt6/translations/qtbase_ru.qm "$build/tests/translations/"
    printf '[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n' >"$build/tests/qt.conf"
    # The tests run on the offscreen platform, as under CTest. It reads its fonts from
    # one folder, on Windows Qt's own (empty; without any it draws no text and printing
    # crashes): it is given Liberation Sans alone, Arial's metrics, which the Windows
    # families the program names fall back to there. (A second face makes the fallback
    # differ between the family the grids measure with and the one they draw in: with
    # DejaVu Sans beside it the operation list's columns came out too narrow. Wine hides
    # the QT_ variables from a Windows program and passes WINEQT_QPA_FONTDIR on as
    # QT_QPA_FONTDIR, and so on.)
    rm -rf "$build/tests/fonts"
    mkdir -p "$build/tests/fonts"
    ln -s /usr/share/fonts/truetype/liberation/LiberationSans-*.ttf "$build/tests/fonts/"
    # The tests' workstation users put their passwords into this copy (see
    # tests/support/workstation_user.cpp).
    install -m 600 "$PGPASSFILE" "$WIN_TEST_DIR/tests.pgpass"
    # The client that a test starts runs on Windows' own platform, as on a desktop:
    # it is asked to end by closing its windows, which need a display to open on.
    win_start_display
    for name in "${tests[@]}"; do
        if DISPLAY=$WIN_DISPLAY LC_ALL=ru_RU.UTF-8 LANG=ru_RU.UTF-8 PIECEWORK_PGHOST=127.0.0.1 PIECEWORK_PGPORT=$PIECEWORK_PGTCP_PORT \
            PIECEWORK_PGUSER=$PIECEWORK_PGUSER PIECEWORK_ODBC_DRIVER="PostgreSQL Unicode" \
            PIECEWORK_TEST_TEMPLATE=piecework_template WINEQT_QPA_PLATFORM=offscreen WINEQT_QPA_FONTDIR=$build/tests/fonts \
            PGPASSFILE=$WIN_TEST_DIR/tests.pgpass PIECEWORK_SOURCE_DIR="Z:${PWD//\//\\}" \
            win_run_qtest "$build/tests/$name.exe" "$build/test-logs/$name.txt"; then
            win_test_pass "$name"
        else
            win_test_fail "$name (log: $build/test-logs/$name.txt)"
        fi
    done
    win_stop_display
}

#!/usr/bin/env bash
# The headless report command against a hot standby: a second throwaway server made a
# streaming replica of the test server. The report is written there although the
# standby takes no write (the program's build is only compared, never registered),
# the version row stays as the primary has it, and a newer build registered on the
# primary still stops an older program on the standby.
#
# Run by CTest with the test server's environment (PIECEWORK_PGHOST, PGPASSFILE, ...);
# argument: the program.
set -euo pipefail
program=${1:?usage: standby_report.sh PROGRAM}
source_dir=${PIECEWORK_SOURCE_DIR:?}
primary=${PIECEWORK_PGHOST:?}
template=${PIECEWORK_TEST_TEMPLATE:-piecework_template}

fail() {
    echo "standby_report: $*" >&2
    [ -z "${PGC_LOG:-}" ] || pgc_show_log "$PGC_LOG"
    exit 1
}

. "$source_dir/scripts/pgcluster.sh"
work=$(mktemp -d /tmp/pwstandby.XXXXXX)
database=standby_$$_$RANDOM
on_primary() { psql -X -q -At -v ON_ERROR_STOP=1 -h "$primary" -d "${2:-$database}" -c "$1"; }
cleanup() {
    pgc_stop || true
    on_primary "drop database if exists $database with (force)" postgres || true
    rm -rf "$work"
}
trap cleanup EXIT

# The primary: a database with an old build registered in its version row.
on_primary "create database $database template $template" postgres
on_primary "insert into accounts_dep.ver (d, t) values (20000101, 0)"

pgc_start_standby "$work/standby" "$primary" || fail "the standby did not start"
standby=$PIECEWORK_PGHOST
[ "$(psql -X -At -h "$standby" -d "$database" -c 'select pg_is_in_recovery()')" = t ] ||
    fail "the second server is no standby"

settings=$work/piecework.conf
printf '[server]\nuser=%s\n' "$PIECEWORK_PGUSER" >"$settings"
printf 'abcdef\n' | "$program" --settings="$settings" --set-code=economist ||
    fail "cannot store the access code"

report() {
    env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=ru_RU.UTF-8 XDG_RUNTIME_DIR="$work" \
        PIECEWORK_ACCESS_CODE=abcdef \
        "$program" --settings="$settings" --report=workers --from=2023-03-01 --to=2023-04-01 \
        --out="$1" "$database" "$standby"
}

# Waits until the standby has replayed what the primary wrote so far. The insert
# position, not the write position: the test server commits without waiting for its
# log, so a commit may not have been written yet. While other tests run, the primary
# writes a lot (every test copies a database), so this may take a while.
catch_up() {
    local lsn tries=0
    lsn=$(on_primary "select pg_current_wal_insert_lsn()")
    until [ "$(psql -X -At -h "$standby" -d "$database" \
        -c "select pg_last_wal_replay_lsn() >= '$lsn'::pg_lsn")" = t ]; do
        tries=$((tries + 1))
        [ "$tries" -lt 1800 ] || fail "the standby does not catch up"
        sleep 0.1
    done
}

# A newer program on the standby: the report is written, nothing is registered.
catch_up
status=0
errors=$(report "$work/march.pdf" 2>&1) || status=$?
[ "$status" -eq 0 ] || fail "the report on the standby ended with $status: $errors"
[ -z "$errors" ] || fail "the report on the standby said: $errors"
[ -s "$work/march.pdf" ] || fail "no report written"
text=$(pdftotext "$work/march.pdf" -)
case $text in
*"01.03.2023"*) ;;
*) fail "the report is not the one asked for: $text" ;;
esac
[ "$(on_primary "select d || '.' || t from accounts_dep.ver")" = 20000101.0 ] ||
    fail "the version row changed"

# A newer build registered on the primary reaches the standby and stops the program.
on_primary "update accounts_dep.ver set d = 29991231"
catch_up
status=0
errors=$(report "$work/late.pdf" 2>&1) || status=$?
[ "$status" -eq 5 ] || fail "an outdated program on the standby ended with $status: $errors"
case $errors in
*"Версия программы не соответсвует БД!"*) ;;
*) fail "an outdated program on the standby said: $errors" ;;
esac
[ ! -e "$work/late.pdf" ] || fail "an outdated program wrote its report"
echo "standby_report: passed"

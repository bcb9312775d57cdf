#!/usr/bin/env bash
# `piecework-db backup` and `piecework-db restore` round trip: a floor's database with
# months of records, a change log and the roles' grants is backed up, restored into a
# new database, and the new one holds the same schema, grants, rows, change log and
# sequences (the same `pg_dump`), the same schema version, and gives the same report
# through the program's own report command. A backup is the owner's alone; a restore
# over an existing database, or from a file that is no backup, is refused.
#
# Run by CTest with the test server's environment (PIECEWORK_PGHOST, PGPASSFILE, ...);
# argument: the program.
set -euo pipefail
program=${1:?usage: backup_restore.sh PROGRAM}
source_dir=${PIECEWORK_SOURCE_DIR:?}
export PGHOST=${PIECEWORK_PGHOST:?} PGUSER=${PIECEWORK_PGUSER:?}
template=${PIECEWORK_TEST_TEMPLATE:-piecework_template}
tool=$source_dir/scripts/piecework-db
work=$(mktemp -d /tmp/pwbackup.XXXXXX)
original=backup_$$_floor
restored=backup_$$_restored
cleanup() {
    dropdb --if-exists --force "$original" >/dev/null 2>&1 || true
    dropdb --if-exists --force "$restored" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "backup_restore: $*" >&2
    exit 1
}
sql() { psql -X -q -At -v ON_ERROR_STOP=1 -d "$1" "${@:2}"; }
dump_of() {
    pg_dump --no-comments "$1" | grep -v -e '^-- Dumped' -e '^\\restrict ' -e '^\\unrestrict '
}

createdb -T "$template" "$original"
PGOPTIONS='-c client_min_messages=warning' \
    sql "$original" -v workers=12 -v records=3000 -v months=3 -v seed=7 -f "$source_dir/db/demo_data.sql" >/dev/null
# Work of the floor after the load, so the change log has records' rows too.
sql "$original" -c "update accounts_dep.smena set ok = case when ok = 'ok' then 'no' else 'ok' end where id in (select id from accounts_dep.smena order by id limit 20)"
sql "$original" -c "delete from accounts_dep.smena where id = (select max(id) from accounts_dep.smena)"
[ "$(sql "$original" -c "select count(*) from accounts_dep.change_log where table_name = 'accounts_dep.smena'")" = 21 ] ||
    fail "the floor's change log is not as arranged"

"$tool" backup "$original" "$work/floor.backup" >"$work/backup.out" 2>&1 ||
    { cat "$work/backup.out" >&2; fail "the backup failed"; }
[ "$(stat -c %a "$work/floor.backup")" = 600 ] || fail "the backup is readable by others: $(stat -c %a "$work/floor.backup")"
[ -z "$(find "$work" -name '.floor.backup.*')" ] || fail "the backup left its temporary file"

# The floor goes on after the backup; the restore is the database as backed up.
dump_of "$original" >"$work/original.sql"
sql "$original" -c "update accounts_dep.smena set kol_vo = kol_vo + 1 where id = (select min(id) from accounts_dep.smena)"

"$tool" restore "$work/floor.backup" "$restored" >"$work/restore.out" 2>&1 ||
    { cat "$work/restore.out" >&2; fail "the restore failed"; }
dump_of "$restored" >"$work/restored.sql"
diff -u "$work/original.sql" "$work/restored.sql" >"$work/dump.diff" ||
    { head -n 60 "$work/dump.diff" >&2; fail "the restored database differs from the one backed up"; }
[ "$(sql "$restored" -c 'select version from accounts_dep.schema_version')" = \
  "$(sql "$original" -c 'select version from accounts_dep.schema_version')" ] || fail "the schema version differs"
# The log's guard came back with it: the group roles may not write it.
[ "$(sql "$restored" -c "select has_table_privilege('piecework_administrator', 'accounts_dep.change_log', 'delete')")" = f ] ||
    fail "after the restore the administrator may delete log rows"
[ "$(sql "$restored" -c "select has_table_privilege('piecework_foreman', 'accounts_dep.smena', 'insert')")" = t ] ||
    fail "after the restore the foreman may not add records"

# The same report from both, through the program: undo the later change first.
sql "$original" -c "update accounts_dep.smena set kol_vo = kol_vo - 1 where id = (select min(id) from accounts_dep.smena)"
settings=$work/piecework.conf
printf '[server]\nuser=%s\n' "$PIECEWORK_PGUSER" >"$settings"
printf 'abcdef\n' | "$program" --settings="$settings" --set-code=economist >/dev/null ||
    fail "cannot store the access code"
report() {
    env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=ru_RU.UTF-8 XDG_RUNTIME_DIR="$work" \
        PIECEWORK_ACCESS_CODE=abcdef \
        "$program" --settings="$settings" --report=workers --from=2000-01-01 --to=2100-01-01 \
        --out="$work/$1.pdf" "$1" "$PGHOST" || fail "the report of $1 failed"
    pdftotext -layout "$work/$1.pdf" -
}
report "$original" >"$work/original.txt"
report "$restored" >"$work/restored.txt"
grep -q 'Итого' "$work/original.txt" || fail "the report has no total: $(head -c 600 "$work/original.txt")"
diff -u "$work/original.txt" "$work/restored.txt" >&2 || fail "the reports differ"

# Refusals: an existing database, and a file that is no backup.
if "$tool" restore "$work/floor.backup" "$original" >"$work/over.out" 2>&1; then
    fail "a restore over an existing database went through"
fi
grep -q 'уже есть' "$work/over.out" || { cat "$work/over.out" >&2; fail "the refusal does not say the database exists"; }
echo "not a backup" >"$work/junk.backup"
if "$tool" restore "$work/junk.backup" "${restored}_junk" >"$work/junk.out" 2>&1; then
    fail "a file that is no backup was restored"
fi
[ "$(sql postgres -c "select count(*) from pg_database where datname = '${restored}_junk'")" = 0 ] ||
    fail "a failed restore left its database"
echo "backup_restore: passed"

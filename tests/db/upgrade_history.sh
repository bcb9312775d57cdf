#!/usr/bin/env bash
# Every earlier schema of this repository (tests/db/earlier_schemas/, one file per
# version that ever stood in db/schema.sql), loaded with the roles of its day and
# upgraded by `piecework-db upgrade`, comes out as the current schema: the same
# `pg_dump --schema-only` as a database made fresh from db/schema.sql and
# db/roles.sql, and the version row of the last step. An upgrade run again finds
# nothing to do and changes nothing.
#
# Run by CTest with the test server's environment (PIECEWORK_PGHOST, PGPASSFILE, ...).
set -euo pipefail
source_dir=${PIECEWORK_SOURCE_DIR:?}
export PGHOST=${PIECEWORK_PGHOST:?} PGUSER=${PIECEWORK_PGUSER:?}
tool=$source_dir/scripts/piecework-db
work=$(mktemp -d /tmp/pwupgrade.XXXXXX)
prefix=upgrade_$$_
databases=()
cleanup() {
    for database in "${databases[@]}"; do
        dropdb --if-exists --force "$database" >/dev/null 2>&1 || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "upgrade_history: $*" >&2
    exit 1
}
sql() { psql -X -q -At -v ON_ERROR_STOP=1 -d "$1" "${@:2}"; }
new_database() {
    databases+=("$1")
    createdb -E UTF8 --lc-ctype=C.UTF-8 --lc-collate=C.UTF-8 -T template0 "$1"
}
# The schema as pg_dump writes it, without the lines that name the database itself.
schema_of() {
    pg_dump --schema-only --no-comments "$1" | grep -v -e '^-- Dumped' -e '^\\restrict ' -e '^\\unrestrict '
}

new_database "${prefix}fresh"
PGOPTIONS='-c client_min_messages=warning' sql "${prefix}fresh" -f "$source_dir/db/schema.sql"
PGOPTIONS='-c client_min_messages=warning' sql "${prefix}fresh" -f "$source_dir/db/roles.sql"
schema_of "${prefix}fresh" >"$work/fresh.sql"
fresh_version=$(sql "${prefix}fresh" -c 'select version from accounts_dep.schema_version')
last_step=$(ls "$source_dir"/db/upgrades/[0-9][0-9][0-9][0-9]_*.sql | tail -n 1)
last_step=$((10#$(basename "$last_step" | cut -c1-4)))
[ "$fresh_version" = "$last_step" ] ||
    fail "db/schema.sql says version $fresh_version, the last upgrade step is $last_step"

earlier=("$source_dir"/tests/db/earlier_schemas/[0-9]*.sql)
[ -e "${earlier[0]}" ] || fail "no earlier schemas in tests/db/earlier_schemas"
for schema in "${earlier[@]}"; do
    name=$(basename "$schema" .sql)
    database=${prefix}$(echo "$name" | tr -c 'a-z0-9_\n' _)
    new_database "$database"
    PGOPTIONS='-c client_min_messages=warning' sql "$database" -f "$schema"
    PGOPTIONS='-c client_min_messages=warning' sql "$database" -f "$source_dir/db/roles.sql"
    # A record and a worker, so the steps meet rows, as on a floor.
    sql "$database" <<'SQL'
insert into accounts_dep.person (fio) values ('Иванов И.И.');
insert into cmn_gds_and_srv.gds_and_srv (s_caption, massa) values ('СТ-1', 1);
insert into accounts_dep.vid_oper (vid) values ('СБОРКА');
insert into accounts_dep.oper (vid, naimen, i_id) select v.id, 0, g.id from accounts_dep.vid_oper v, cmn_gds_and_srv.gds_and_srv g;
insert into accounts_dep.norm (o_id, norma, price) select id, 100, 7.5 from accounts_dep.oper;
insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, cena, kol_vo, brak, time)
select current_date, 1, p.id, o.i_id, o.id, 7.5, 10, 1, 8 from accounts_dep.person p, accounts_dep.oper o;
SQL
    "$tool" upgrade "$database" >"$work/$name.out" 2>&1 ||
        { cat "$work/$name.out" >&2; fail "$name: the upgrade failed"; }
    schema_of "$database" >"$work/$name.sql"
    diff -u "$work/fresh.sql" "$work/$name.sql" >"$work/$name.diff" ||
        { head -n 60 "$work/$name.diff" >&2; fail "$name: upgraded, the schema differs from a fresh one"; }
    [ "$(sql "$database" -c 'select version from accounts_dep.schema_version')" = "$fresh_version" ] ||
        fail "$name: the version row is not $fresh_version"
    [ "$(sql "$database" -c 'select count(*) from accounts_dep.smena where kol_vo = 10 and brak = 1 and time = 8')" = 1 ] ||
        fail "$name: the record did not come through the upgrade"
    # Again: nothing to do, nothing changed.
    "$tool" upgrade "$database" >"$work/$name.again" 2>&1 || { cat "$work/$name.again" >&2; fail "$name: a second upgrade failed"; }
    grep -q 'уже версии' "$work/$name.again" || fail "$name: a second upgrade did not find the schema current"
    # Every step can run again on what it made (an upgrade broken off is simply run
    # again), and changes nothing.
    for step in "$source_dir"/db/upgrades/[0-9][0-9][0-9][0-9]_*.sql; do
        PGOPTIONS='-c client_min_messages=warning' sql "$database" -1 -f "$step" >/dev/null ||
            fail "$name: $(basename "$step") does not run again"
    done
    diff -u "$work/fresh.sql" <(schema_of "$database") >"$work/$name.rerun.diff" ||
        { head -n 60 "$work/$name.rerun.diff" >&2; fail "$name: a step run again changed the schema"; }
    echo "upgrade_history: $name upgraded to version $fresh_version"
done

# A record naming a worker who is gone, on a database of the last earlier schema: the
# worker comes back under the record's number, and the persons' key goes on past it.
database=${prefix}mended
new_database "$database"
PGOPTIONS='-c client_min_messages=warning' sql "$database" -f "${earlier[-1]}"
sql "$database" -c "insert into accounts_dep.smena (data, smena, w_id, i_id, o_id) values (current_date, 1, 40, 1, 1)"
sql "$database" -c "insert into cmn_gds_and_srv.gds_and_srv (id, s_caption) values (1, 'СТ-1')"
sql "$database" -c "insert into accounts_dep.vid_oper (id, vid) values (1, 'СБОРКА')"
sql "$database" -c "insert into accounts_dep.oper (id, vid, naimen, i_id) values (1, 1, 0, 1)"
"$tool" upgrade --mend "$database" >"$work/mended.out" 2>&1 || { cat "$work/mended.out" >&2; fail "the mended upgrade failed"; }
[ "$(sql "$database" -c "select s_caption from cmn_contractor.person where id = 40")" = "Работник №40 (удалён)" ] ||
    fail "the missing worker was not added back"
[ "$(sql "$database" -c "insert into accounts_dep.person (fio) values ('Новый') returning id")" -gt 40 ] ||
    fail "a new worker's id does not go on past the worker added back"

# A schema newer than the program's steps is refused, and the database is left alone.
database=${prefix}newer
new_database "$database"
PGOPTIONS='-c client_min_messages=warning' sql "$database" -f "$source_dir/db/schema.sql"
sql "$database" -c "update accounts_dep.schema_version set version = version + 1"
if "$tool" upgrade "$database" >"$work/newer.out" 2>&1; then
    fail "a newer schema was taken for upgrade"
fi
grep -q 'новее этой программы' "$work/newer.out" || { cat "$work/newer.out" >&2; fail "the refusal does not say the schema is newer"; }
echo "upgrade_history: passed"

#!/usr/bin/env bash
# A floor's own database from before this client (tests/db/floor_database.sql: the
# relations the client names, three years of records and the rows the current
# schema refuses) through `piecework-db upgrade`:
# - without --mend it lists each row that breaks a rule, by table, id and rule,
#   exits 3 and changes nothing;
# - with --mend it mends each row as db/README.md says, logs every mend in the
#   change log, and the database then has the current schema (the same
#   `pg_dump --schema-only` as a fresh one) with its records and their pay;
# - a row that only the floor can mend (the same record twice at two prices)
#   stops even --mend, and nothing changes.
#
# Run by CTest with the test server's environment (PIECEWORK_PGHOST, PGPASSFILE, ...).
set -euo pipefail
source_dir=${PIECEWORK_SOURCE_DIR:?}
export PGHOST=${PIECEWORK_PGHOST:?} PGUSER=${PIECEWORK_PGUSER:?}
tool=$source_dir/scripts/piecework-db
work=$(mktemp -d /tmp/pwfloor.XXXXXX)
prefix=floor_$$_
databases=()
cleanup() {
    for database in "${databases[@]}"; do
        dropdb --if-exists --force "$database" >/dev/null 2>&1 || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "upgrade_floor: $*" >&2
    exit 1
}
sql() { psql -X -q -At -v ON_ERROR_STOP=1 -d "$1" "${@:2}"; }
new_database() {
    databases+=("$1")
    createdb -E UTF8 --lc-ctype=C.UTF-8 --lc-collate=C.UTF-8 -T template0 "$1"
}
floor_database() {
    new_database "$1"
    sql "$1" -f "$source_dir/tests/db/floor_database.sql" >/dev/null
}
schema_of() {
    pg_dump --schema-only --no-comments "$1" | grep -v -e '^-- Dumped' -e '^\\restrict ' -e '^\\unrestrict '
}
# Everything the database holds, schema and rows, to see that a refused upgrade left
# it alone; but the sequences' counters, which a rolled-back insert moves on too.
contents_of() {
    pg_dump --no-comments "$1" | grep -v -e '^-- Dumped' -e '^\\restrict ' -e '^\\unrestrict ' \
        -e '^SELECT pg_catalog.setval'
}
# The pay and the pieces of the floor per month, as the reports add them up (the
# record whose defects are mended aside).
pay_by_month() {
    sql "$1" -c "select to_char(data, 'YYYY-MM'), round(sum((kol_vo - brak) * cena)::numeric, 2), sum(kol_vo)
                   from accounts_dep.smena where id <> 900002 group by 1 order by 1"
}

# 1. The check alone: every breaking row listed, exit 3, nothing changed.
database=${prefix}checked
floor_database "$database"
contents_of "$database" >"$work/before.sql"
status=0
"$tool" upgrade "$database" >"$work/check.out" 2>"$work/check.err" || status=$?
[ "$status" = 3 ] || { cat "$work/check.err" >&2; fail "the check exited $status, not 3"; }
sed -n 's/^\([a-z_.]*\) id=\([0-9]*\): .*\[\([a-z_]*\)\]$/\1 \2 \3/p' "$work/check.err" | sort >"$work/listed"
sort >"$work/expected" <<'LIST'
accounts_dep.smena 900011 record_colour_and_hours_present
accounts_dep.smena 900006 record_twice_same_price
accounts_dep.smena 900001 record_hours_of_a_day
accounts_dep.smena 900002 record_defects_within_quantity
accounts_dep.smena 900003 record_names_a_worker
accounts_dep.smena 900004 record_names_a_product
accounts_dep.smena 900007 record_names_an_operation
accounts_dep.norm 900008 norm_names_an_operation
cmn_gds_and_srv.gds_and_srv 13 product_mark_once
accounts_dep.vid_oper 5 operation_type_name_once
accounts_dep.h_tabel 900010 timesheet_row_once
LIST
diff -u "$work/expected" "$work/listed" >&2 || fail "the check did not list the breaking rows as expected"
grep -q -- '--mend' "$work/check.err" || fail "the refusal does not name --mend"
contents_of "$database" >"$work/after.sql"
cmp -s "$work/before.sql" "$work/after.sql" || fail "the refused upgrade changed the database"
echo "upgrade_floor: the check listed the rows and changed nothing"

# 2. Mended and upgraded.
pay_by_month "$database" >"$work/pay.before"
records_before=$(sql "$database" -c "select count(*) from accounts_dep.smena")
"$tool" upgrade --mend "$database" >"$work/mend.out" 2>"$work/mend.err" ||
    { cat "$work/mend.err" >&2; fail "the upgrade with --mend failed"; }
new_database "${prefix}fresh"
sql "${prefix}fresh" -f "$source_dir/db/schema.sql" >/dev/null
sql "${prefix}fresh" -f "$source_dir/db/roles.sql" >/dev/null
diff -u <(schema_of "${prefix}fresh") <(schema_of "$database") >"$work/schema.diff" ||
    { head -n 80 "$work/schema.diff" >&2; fail "upgraded, the floor's schema differs from a fresh one"; }
pay_by_month "$database" >"$work/pay.after"
diff -u "$work/pay.before" "$work/pay.after" >&2 || fail "the mends changed the floor's pay or pieces"
[ "$(sql "$database" -c "select count(*) from accounts_dep.smena")" = $((records_before - 1)) ] ||
    fail "the records are not those of before less the merged one"

# What each mend left, by the row the check named: a query and the answer it must give.
while IFS='#' read -r what query expected; do
    [ -n "$what" ] || continue
    got=$(sql "$database" -c "$query")
    [ "$got" = "$expected" ] || fail "$what: '$query' gave '$got', not '$expected'"
done <<'CASES'
empty colour and hours made none#select color || ' ' || time from accounts_dep.smena where id = 900011#0 0
hours cut to a day#select time from accounts_dep.smena where id = 900001#24
defects at most the pieces#select kol_vo || ' ' || brak from accounts_dep.smena where id = 900002#10 10
the same record merged into the first#select kol_vo || ' ' || brak || ' ' || time from accounts_dep.smena where id = 900005#20 1 8
the merged record gone#select count(*) from accounts_dep.smena where id = 900006#0
the missing worker back, off the list#select s_caption || ' ' || (d_end is not null) from cmn_contractor.person where id = 25#Работник №25 (удалён) true
the missing worker named in the journal's join#select count(*) from accounts_dep.smena s join cmn_contractor.person p on p.s_code::t_id = s.w_id where s.id = 900003#1
the missing product back#select marka from accounts_dep.izdel where id = 12#Изделие №12 (удалено)
the missing operation back#select v.vid from accounts_dep.oper o join accounts_dep.vid_oper v on v.id = o.vid where o.id = 999#Операция №999 (удалена)
the norm of the missing operation kept with it#select o_id from accounts_dep.norm where id = 900008#999
the second mark renamed#select s_caption from cmn_gds_and_srv.gds_and_srv where id = 13#ст-1 (13)
the second type renamed#select vid from accounts_dep.vid_oper where id = 5#сборка (5)
the time sheet rows merged#select d1 + d2 + d3 + d6 + d7 from accounts_dep.h_tabel where w_id = 7 and smena = 2 and month = 12 and year = 2021#38
the worker list as it was#select count(*) || ' ' || min(id) || ' ' || max(id) from accounts_dep.person#22 1 22
a worker keeps the position#select s_staffpos_hl from accounts_dep.person where id = 2#сборщик
workers taken off keep their names#select string_agg(id || ' ' || s_caption, ', ' order by id) from cmn_contractor.person where id in (23, 24) and d_end is not null#23 Работник 23, 24 Работник 24
the product group kept#select nom from accounts_dep.izdel where id = 1#Столы
a new record gets a new key#insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, cena, kol_vo) values (current_date, 1, 1, 1, 1, 5, 1) returning id > 900011#t
a new worker gets a new id#insert into accounts_dep.person (fio) values ('Новиков Н.Н.') returning id > 102#t
the server now refuses a day of 25 hours#select count(*) from pg_constraint where conname = 'smena_hours_of_a_day' and convalidated#1
every mend in the change log#select count(*) from accounts_dep.change_log where application_name like 'piecework-db upgrade%'#13
the hours' mend logged with both values#select old_values->>'time' || ' ' || (new_values->>'time') from accounts_dep.change_log where table_name = 'accounts_dep.smena' and row_id = 900001 and application_name like 'piecework-db upgrade --mend%'#30 24
CASES
grep -q 'исправлено: accounts_dep.smena id=900001' "$work/mend.out" || fail "the mend of record 900001 was not shown"
last_step=$(ls "$source_dir"/db/upgrades/[0-9][0-9][0-9][0-9]_*.sql | tail -n 1)
[ "$(sql "$database" -c "select version from accounts_dep.schema_version")" = $((10#$(basename "$last_step" | cut -c1-4))) ] ||
    fail "the version row is not that of the last step, $(basename "$last_step")"
echo "upgrade_floor: mended, the floor has the current schema and its pay"

# 3. Rows only the floor can mend: even --mend stops, names the row and its rule, and
# nothing changes. Each case: what is added to the floor, the row and the rule named.
while IFS='#' read -r what arrange named; do
    database=${prefix}by_hand
    floor_database "$database"
    sql "$database" -c "$arrange"
    contents_of "$database" >"$work/before.sql"
    if "$tool" upgrade --mend "$database" >"$work/hand.out" 2>"$work/hand.err"; then
        fail "$what: upgraded"
    fi
    grep -q "$named" "$work/hand.err" || { cat "$work/hand.err" >&2; fail "$what: the stop does not name $named"; }
    contents_of "$database" >"$work/after.sql"
    cmp -s "$work/before.sql" "$work/after.sql" || fail "$what: the stopped upgrade changed the database"
    dropdb --force "$database"
done <<'CASES'
the same record twice at two prices#insert into accounts_dep.smena (id, data, smena, w_id, i_id, o_id, cena, kol_vo, brak, color, time) select 900020, data, smena, w_id, i_id, o_id, cena + 1, 1, 0, color, 1 from accounts_dep.smena where id = 900005#accounts_dep.smena id=900020: .*\[record_twice_other_price\]
a price that is no number#insert into accounts_dep.smena (id, data, smena, w_id, i_id, o_id, cena, kol_vo, brak, color, time) values (900021, date '2021-12-09', 1, 1, 1, 1, 'NaN', 5, 0, 0, 8)#accounts_dep.smena id=900021: .*\[record_price_a_number\]
empty defects#insert into accounts_dep.smena (id, data, smena, w_id, i_id, o_id, cena, kol_vo, brak, color, time) values (900022, date '2021-12-09', 1, 1, 1, 1, 6.25, 5, null, 0, 8)#accounts_dep.smena id=900022: .*\[record_pieces_present\]
a record of no date#insert into accounts_dep.smena (id, data, smena, w_id, i_id, o_id, cena, kol_vo, brak, color, time) values (900023, null, 1, 1, 1, 1, 6.25, 5, 0, 0, 8)#accounts_dep.smena id=900023: .*\[record_keys_present\]
a norm's price that is no number#insert into accounts_dep.norm (id, o_id, norma, prize, price) values (900030, 1, 100, 0, 'Infinity')#accounts_dep.norm id=900030: .*\[norm_price_a_number\]
a worker's day of more hours than a time sheet cell holds#insert into accounts_dep.smena (id, data, smena, w_id, i_id, o_id, cena, kol_vo, brak, color, time) select 900100 + c, date '2015-06-07', 3, 1, 1, 1, 6.25, 1, 0, c, 24 from generate_series(1, 1366) c#accounts_dep.smena id=900101: .*\[record_hours_of_a_worker_day\]
a build stamp from the future in the version row#update accounts_dep.ver set d = 20991231#accounts_dep.ver id=20991231: .*\[version_row_not_future\]
CASES
echo "upgrade_floor: passed"

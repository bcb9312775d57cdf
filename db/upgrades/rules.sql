-- The rules a database must meet before the upgrade steps can put the server's
-- constraints in place, with the mend `piecework-db upgrade --mend` applies for
-- each (db/README.md lists them). Read by piecework-db inside its own session;
-- it makes only temporary objects.
--
-- One row of upgrade_rule per rule:
--   name       a short word for the rule, as the command names it
--   relation   the table whose rows it checks
--   rule       what a row breaks, in the floor's words
--   offenders  a query of (row_id bigint, detail text): each row that breaks it
--   mend       a statement that mends every such row and returns, per row it
--              wrote, (relation text, row_id bigint, operation text, old_values
--              jsonb, new_values jsonb) for the log; null: to be mended by hand
-- The queries name only the columns every schema the floor has had holds, so
-- the rules are checked before any step runs. Rules are checked and mended in
-- the order of their rows. A rule is added together with the step whose
-- constraint or trigger makes the server refuse such rows.

create temporary table upgrade_rule (
    position  serial,
    name      text primary key,
    relation  text not null,
    rule      text not null,
    offenders text not null,
    mend      text
);

-- A record without its date, shift, worker, product or operation names nothing the
-- floor can pay; which it was, only the floor knows.
insert into upgrade_rule (name, relation, rule, offenders, mend) values (
'record_keys_present', 'accounts_dep.smena',
'в записи нет даты, смены, работника, изделия или операции',
$q$
select id::bigint, format('дата %s, смена %s, работник %s, изделие %s, операция %s',
                          coalesce(data::text, '—'), coalesce(smena::text, '—'), coalesce(w_id::text, '—'),
                          coalesce(i_id::text, '—'), coalesce(o_id::text, '—'))
  from accounts_dep.smena
 where data is null or smena is null or w_id is null or i_id is null or o_id is null
$q$,
null);

-- An empty quantity or defects leaves the record's pay empty, which the reports
-- left out of their sums: whether it is to be paid, only the floor knows.
insert into upgrade_rule (name, relation, rule, offenders, mend) values (
'record_pieces_present', 'accounts_dep.smena',
'в записи пусто количество или брак',
$q$
select id::bigint, format('изделий %s, брак %s', coalesce(kol_vo::text, '—'), coalesce(brak::text, '—'))
  from accounts_dep.smena where kol_vo is null or brak is null
$q$,
null);

-- An empty colour or hours count as none: they become 0 (the pay stays as it was).
insert into upgrade_rule (name, relation, rule, offenders, mend) values (
'record_colour_and_hours_present', 'accounts_dep.smena',
'в записи пусто цвет или часы',
$q$
select id::bigint, format('цвет %s, часов %s', coalesce(color::text, '—'), coalesce(time::text, '—'))
  from accounts_dep.smena where color is null or time is null
$q$,
$q$
update accounts_dep.smena s set color = coalesce(s.color, 0), time = coalesce(s.time, 0)
  from accounts_dep.smena o
 where o.id = s.id and (s.color is null or s.time is null)
returning 'accounts_dep.smena', s.id::bigint, 'UPDATE',
          jsonb_build_object('color', o.color, 'time', o.time),
          jsonb_build_object('color', s.color, 'time', s.time)
$q$);

-- Production records that are one record twice: merged into the first (lowest
-- id), quantities, defects and hours added up, when they carry one price and
-- bonus; then the pay of the merged record is the pay of the two.
insert into upgrade_rule (name, relation, rule, offenders, mend) values (
'record_twice_same_price', 'accounts_dep.smena',
'запись повторяет другую запись (работник, операция, изделие, дата, смена, цвет) с той же ценой',
$q$
select s.id::bigint, format('повторяет запись id=%s', k.first_id)
from accounts_dep.smena s
join (select data, smena, w_id, o_id, i_id, color, min(id) as first_id
        from accounts_dep.smena
       group by 1, 2, 3, 4, 5, 6
      having count(*) > 1 and count(distinct (cena, coalesce(prize, 0))) = 1) k
  using (data, smena, w_id, o_id, i_id, color)
where s.id <> k.first_id
$q$,
$q$
with groups as (
    select data, smena, w_id, o_id, i_id, color, min(id) as first_id,
           sum(kol_vo) as kol_vo, sum(brak) as brak, sum(time) as time
      from accounts_dep.smena
     group by 1, 2, 3, 4, 5, 6
    having count(*) > 1 and count(distinct (cena, coalesce(prize, 0))) = 1),
removed as (
    delete from accounts_dep.smena s
     using groups g
     where (s.data, s.smena, s.w_id, s.o_id, s.i_id, s.color)
           = (g.data, g.smena, g.w_id, g.o_id, g.i_id, g.color)
       and s.id <> g.first_id
    returning s.*),
merged as (
    update accounts_dep.smena s
       set kol_vo = g.kol_vo, brak = g.brak, time = g.time
      from groups g, accounts_dep.smena o
     where s.id = g.first_id and o.id = s.id
    returning s.id, jsonb_build_object('kol_vo', o.kol_vo, 'brak', o.brak, 'time', o.time) as old_values,
              jsonb_build_object('kol_vo', s.kol_vo, 'brak', s.brak, 'time', s.time) as new_values)
select 'accounts_dep.smena', id::bigint, 'DELETE', to_jsonb(removed), null::jsonb from removed
union all
select 'accounts_dep.smena', id::bigint, 'UPDATE', old_values, new_values from merged
$q$);

-- The same record twice at different prices: no one record gives the same pay.
insert into upgrade_rule (name, relation, rule, offenders, mend) values (
'record_twice_other_price', 'accounts_dep.smena',
'запись повторяет другую запись (работник, операция, изделие, дата, смена, цвет) с другой ценой',
$q$
select s.id::bigint, format('повторяет запись id=%s, цена %s', k.first_id, s.cena)
from accounts_dep.smena s
join (select data, smena, w_id, o_id, i_id, color, min(id) as first_id
        from accounts_dep.smena
       group by 1, 2, 3, 4, 5, 6
      having count(distinct (cena, coalesce(prize, 0))) > 1) k
  using (data, smena, w_id, o_id, i_id, color)
where s.id <> k.first_id
$q$,
null);

-- A record holds at most a day's hours: more is cut to 24, fewer than none to 0.
insert into upgrade_rule (name, relation, rule, offenders, mend) values (
'record_hours_of_a_day', 'accounts_dep.smena',
'в записи часов больше 24 или меньше 0',
$q$
select id::bigint, format('часов %s', time) from accounts_dep.smena where time not between 0 and 24
$q$,
$q$
update accounts_dep.smena s set time = greatest(0, least(24, s.time))
  from accounts_dep.smena o
 where o.id = s.id and s.time not between 0 and 24
returning 'accounts_dep.smena', s.id::bigint, 'UPDATE',
          jsonb_build_object('time', o.time), jsonb_build_object('time', s.time)
$q$);

-- The hours of a worker's records of one date and shift go into one day cell of
-- the time sheet, which holds at most 32 767; the server refuses a write that
-- leaves more. Which records are wrong, only the floor knows. Counted as the
-- record's hours stand once the mend above has cut each to a day, so only the
-- days that still break the bound are named, by their first record.
insert into upgrade_rule (name, relation, rule, offenders, mend) values (
'record_hours_of_a_worker_day', 'accounts_dep.smena',
'часы работника за дату и смену не помещаются в ячейку табеля (больше 32767)',
$q$
select min(id)::bigint, format('работник %s, %s, смена %s: часов %s', w_id, to_char(data, 'DD.MM.YYYY'),
                               smena, sum(greatest(0, least(24, coalesce(time, 0)))))
  from accounts_dep.smena
 group by w_id, data, smena
having sum(greatest(0, least(24, coalesce(time, 0)))) > 32767
$q$,
null);

-- Defects are part of the quantity: more defects than pieces become as many
-- as the pieces (the record then pays nothing, never less than nothing).
insert into upgrade_rule (name, relation, rule, offenders, mend) values (
'record_defects_within_quantity', 'accounts_dep.smena',
'в записи брака больше, чем изделий, или меньше 0',
$q$
select id::bigint, format('изделий %s, брак %s', kol_vo, brak)
  from accounts_dep.smena where brak < 0 or brak > kol_vo
$q$,
$q$
update accounts_dep.smena s set brak = greatest(0, least(s.brak, s.kol_vo))
  from accounts_dep.smena o
 where o.id = s.id and (s.brak < 0 or s.brak > s.kol_vo)
returning 'accounts_dep.smena', s.id::bigint, 'UPDATE',
          jsonb_build_object('brak', o.brak), jsonb_build_object('brak', s.brak)
$q$);

-- A price that is no number blocks every report of its month; nobody but the
-- floor knows the right one.
insert into upgrade_rule (name, relation, rule, offenders, mend) values (
'record_price_a_number', 'accounts_dep.smena',
'цена записи не число',
$q$
select id::bigint, format('цена %s', cena) from accounts_dep.smena
 where cena is null or cena in ('NaN'::float8, 'Infinity'::float8, '-Infinity'::float8)
$q$,
null);

-- A norm's price that is no number gives every record of its operation a price
-- that is none; the norm's paper says the right one.
insert into upgrade_rule (name, relation, rule, offenders, mend) values (
'norm_price_a_number', 'accounts_dep.norm',
'цена нормы не число',
$q$
select id::bigint, format('операция %s, цена %s', o_id, price) from accounts_dep.norm
 where price in ('NaN'::float8, 'Infinity'::float8, '-Infinity'::float8)
$q$,
null);

-- A build stamp in the version row later than tomorrow shuts every client out
-- (none is newer), and only the owner's function writes the row now, which
-- never moves it back. The stamp of the newest real build, which the floor
-- knows, is to be put back by hand. Named by the stamp's date.
insert into upgrade_rule (name, relation, rule, offenders, mend) values (
'version_row_not_future', 'accounts_dep.ver',
'отметка сборки в строке версии позже завтрашнего дня',
$q$
select d::bigint, format('отметка %s.%s', d, t) from accounts_dep.ver
 where d > to_char(current_date + 1, 'YYYYMMDD')::integer
$q$,
null);

-- A worker's number must be digits: every statement casts it to a number.
-- Such a code becomes the person's id.
insert into upgrade_rule (name, relation, rule, offenders, mend) values (
'person_code_a_number', 'cmn_contractor.person',
'номер работника (s_code) не число',
$q$
select id::bigint, format('номер «%s»', s_code) from cmn_contractor.person
 where s_code !~ '^[0-9]{1,9}$'
$q$,
$q$
update cmn_contractor.person p set s_code = p.id::text
  from cmn_contractor.person o
 where o.id = p.id and p.s_code !~ '^[0-9]{1,9}$'
returning 'cmn_contractor.person', p.id::bigint, 'UPDATE',
          jsonb_build_object('s_code', o.s_code), jsonb_build_object('s_code', p.s_code)
$q$);

-- A record naming a worker that is no longer there: the worker is added back
-- as a person off the worker list, named by the number, so the record stays
-- in the reports and the time sheet.
insert into upgrade_rule (name, relation, rule, offenders, mend) values (
'record_names_a_worker', 'accounts_dep.smena',
'запись называет удалённого работника',
$q$
select s.id::bigint, format('работник %s', s.w_id) from accounts_dep.smena s
 where not exists (select 1 from cmn_contractor.person p
                    where p.id = s.w_id
                       or (p.s_code ~ '^[0-9]{1,9}$' and p.s_code::bigint = s.w_id))
$q$,
$q$ select * from pg_temp.mend_missing_workers() $q$);

-- A record naming a product that is no longer there: the product is added back
-- under its number.
insert into upgrade_rule (name, relation, rule, offenders, mend) values (
'record_names_a_product', 'accounts_dep.smena',
'запись называет удалённое изделие',
$q$
select s.id::bigint, format('изделие %s', s.i_id) from accounts_dep.smena s
 where not exists (select 1 from cmn_gds_and_srv.gds_and_srv g where g.id = s.i_id)
$q$,
$q$
insert into cmn_gds_and_srv.gds_and_srv (id, s_caption, s_description, id_msm_bs, massa)
select distinct s.i_id, format('Изделие №%s (удалено)', s.i_id), '', 6, 0
  from accounts_dep.smena s
 where not exists (select 1 from cmn_gds_and_srv.gds_and_srv g where g.id = s.i_id)
returning 'cmn_gds_and_srv.gds_and_srv', id::bigint, 'INSERT', null::jsonb,
          jsonb_build_object('id', id, 's_caption', s_caption)
$q$);

-- A record naming an operation that is no longer there: the operation is added
-- back under a type of its own named by its number, for the record's product.
insert into upgrade_rule (name, relation, rule, offenders, mend) values (
'record_names_an_operation', 'accounts_dep.smena',
'запись называет удалённую операцию',
$q$
select s.id::bigint, format('операция %s', s.o_id) from accounts_dep.smena s
 where not exists (select 1 from accounts_dep.oper o where o.id = s.o_id)
$q$,
$q$ select * from pg_temp.mend_missing_operations() $q$);

-- Norms of an operation that is no longer there belong to nothing and are
-- shown nowhere: they go.
insert into upgrade_rule (name, relation, rule, offenders, mend) values (
'norm_names_an_operation', 'accounts_dep.norm',
'норма удалённой операции',
$q$
select n.id::bigint, format('операция %s', n.o_id) from accounts_dep.norm n
 where not exists (select 1 from accounts_dep.oper o where o.id = n.o_id)
$q$,
$q$
delete from accounts_dep.norm n
 where not exists (select 1 from accounts_dep.oper o where o.id = n.o_id)
returning 'accounts_dep.norm', n.id::bigint, 'DELETE', to_jsonb(n), null::jsonb
$q$);

-- Two products with one mark (in any letter case), two operation types with one
-- name: the later one gets its id after the name.
insert into upgrade_rule (name, relation, rule, offenders, mend) values (
'product_mark_once', 'cmn_gds_and_srv.gds_and_srv',
'марка изделия повторяет марку другого изделия',
$q$
select g.id::bigint, format('марка «%s»', g.s_caption) from cmn_gds_and_srv.gds_and_srv g
 where exists (select 1 from cmn_gds_and_srv.gds_and_srv f
                where upper(f.s_caption) = upper(g.s_caption) and f.id < g.id)
$q$,
$q$
update cmn_gds_and_srv.gds_and_srv g set s_caption = left(g.s_caption, 230) || format(' (%s)', g.id)
  from cmn_gds_and_srv.gds_and_srv o
 where o.id = g.id
   and exists (select 1 from cmn_gds_and_srv.gds_and_srv f
                where upper(f.s_caption) = upper(g.s_caption) and f.id < g.id)
returning 'cmn_gds_and_srv.gds_and_srv', g.id::bigint, 'UPDATE',
          jsonb_build_object('s_caption', o.s_caption), jsonb_build_object('s_caption', g.s_caption)
$q$);

insert into upgrade_rule (name, relation, rule, offenders, mend) values (
'operation_type_name_once', 'accounts_dep.vid_oper',
'название вида операции повторяет другое',
$q$
select v.id::bigint, format('вид «%s»', v.vid) from accounts_dep.vid_oper v
 where exists (select 1 from accounts_dep.vid_oper f where upper(f.vid) = upper(v.vid) and f.id < v.id)
$q$,
$q$
update accounts_dep.vid_oper v set vid = left(v.vid, 36) || format(' (%s)', v.id)
  from accounts_dep.vid_oper o
 where o.id = v.id
   and exists (select 1 from accounts_dep.vid_oper f where upper(f.vid) = upper(v.vid) and f.id < v.id)
returning 'accounts_dep.vid_oper', v.id::bigint, 'UPDATE',
          jsonb_build_object('vid', o.vid), jsonb_build_object('vid', v.vid)
$q$);

-- Two operations of one type, kind and product: records and norms name each by
-- its id, so which one stays is for the floor to say.
insert into upgrade_rule (name, relation, rule, offenders, mend) values (
'operation_once', 'accounts_dep.oper',
'операция повторяет другую (вид, вид продукции, изделие)',
$q$
select o.id::bigint, format('повторяет операцию id=%s', f.id) from accounts_dep.oper o
  join accounts_dep.oper f on (f.vid, f.naimen, f.i_id) = (o.vid, o.naimen, o.i_id) and f.id < o.id
$q$,
null);

-- Two time sheet rows of one worker, shift and month: the first keeps, day by
-- day, the larger of the hours (the rows are most often copies), the others go.
-- "Перестроить" of the time sheet window writes the month from the records again.
insert into upgrade_rule (name, relation, rule, offenders, mend) values (
'timesheet_row_once', 'accounts_dep.h_tabel',
'строка табеля повторяет другую (работник, смена, месяц, год)',
$q$
select h.id::bigint, format('повторяет строку id=%s', f.first_id) from accounts_dep.h_tabel h
  join (select w_id, smena, month, year, min(id) as first_id from accounts_dep.h_tabel
         group by 1, 2, 3, 4 having count(*) > 1) f using (w_id, smena, month, year)
 where h.id <> f.first_id
$q$,
$q$ select * from pg_temp.mend_timesheet_twice() $q$);

-- Values no shift, month or product kind has.
insert into upgrade_rule (name, relation, rule, offenders, mend) values (
'record_shift_known', 'accounts_dep.smena', 'номер смены записи не 1–4',
$q$ select id::bigint, format('смена %s', smena) from accounts_dep.smena where smena not between 1 and 4 $q$,
null);
insert into upgrade_rule (name, relation, rule, offenders, mend) values (
'timesheet_shift_and_month_known', 'accounts_dep.h_tabel', 'смена табеля не 1–4 или месяц не 1–12',
$q$ select id::bigint, format('смена %s, месяц %s', smena, month) from accounts_dep.h_tabel
     where smena not between 1 and 4 or month not between 1 and 12 $q$,
null);
insert into upgrade_rule (name, relation, rule, offenders, mend) values (
'operation_kind_known', 'accounts_dep.oper', 'вид продукции операции не 0 и не 1',
$q$ select id::bigint, format('вид продукции %s', coalesce(naimen::text, '—')) from accounts_dep.oper
     where naimen is null or naimen not in (0, 1) $q$,
null);
insert into upgrade_rule (name, relation, rule, offenders, mend) values (
'operation_keys_present', 'accounts_dep.oper', 'у операции нет вида или изделия',
$q$ select id::bigint, format('вид %s, изделие %s', coalesce(vid::text, '—'), coalesce(i_id::text, '—'))
      from accounts_dep.oper where vid is null or i_id is null $q$,
null);
insert into upgrade_rule (name, relation, rule, offenders, mend) values (
'timesheet_keys_present', 'accounts_dep.h_tabel', 'в строке табеля нет работника, смены, месяца или года',
$q$ select id::bigint, format('работник %s, смена %s, месяц %s, год %s', coalesce(w_id::text, '—'),
                             coalesce(smena::text, '—'), coalesce(month::text, '—'), coalesce(year::text, '—'))
      from accounts_dep.h_tabel where w_id is null or smena is null or month is null or year is null $q$,
null);
-- A name that is empty: the person's number, the type's id stand in for it.
insert into upgrade_rule (name, relation, rule, offenders, mend) values (
'person_name_present', 'cmn_contractor.person', 'у человека нет имени',
$q$ select id::bigint, 'имя пусто' from cmn_contractor.person where s_caption is null $q$,
$q$
update cmn_contractor.person p set s_caption = format('Работник №%s', p.id)
 where p.s_caption is null
returning 'cmn_contractor.person', p.id::bigint, 'UPDATE', jsonb_build_object('s_caption', null),
          jsonb_build_object('s_caption', p.s_caption)
$q$);
insert into upgrade_rule (name, relation, rule, offenders, mend) values (
'operation_type_name_present', 'accounts_dep.vid_oper', 'у вида операции нет названия',
$q$ select id::bigint, 'название пусто' from accounts_dep.vid_oper where vid is null $q$,
$q$
update accounts_dep.vid_oper v set vid = format('Вид №%s', v.id)
 where v.vid is null
returning 'accounts_dep.vid_oper', v.id::bigint, 'UPDATE', jsonb_build_object('vid', null),
          jsonb_build_object('vid', v.vid)
$q$);

------------------------------------------------------------------------------
-- Mends that need more than one statement.

-- Whether a column is there: a mend writes d_end only where the persons have it.
create or replace function pg_temp.has_column(relation text, column_name text) returns boolean
language sql as $$
    select exists (select 1 from pg_attribute
                    where attrelid = to_regclass(relation) and attname = column_name and not attisdropped)
$$;

create or replace function pg_temp.mend_missing_workers()
returns table (relation text, row_id bigint, operation text, old_values jsonb, new_values jsonb)
language plpgsql as $$
declare
    worker integer;
begin
    for worker in
        select distinct s.w_id from accounts_dep.smena s
         where not exists (select 1 from cmn_contractor.person p
                            where p.id = s.w_id
                               or (p.s_code ~ '^[0-9]{1,9}$' and p.s_code::bigint = s.w_id))
         order by 1
    loop
        insert into cmn_contractor.person (id, s_caption, s_code)
        values (worker, format('Работник №%s (удалён)', worker), worker::text);
        -- Off the worker list, as a worker taken off it is.
        if pg_temp.has_column('cmn_contractor.person', 'd_end') then
            execute 'update cmn_contractor.person set d_end = current_date where id = $1' using worker;
        end if;
        relation := 'cmn_contractor.person';
        row_id := worker;
        operation := 'INSERT';
        old_values := null;
        new_values := jsonb_build_object('id', worker, 's_caption', format('Работник №%s (удалён)', worker));
        return next;
    end loop;
end
$$;

create or replace function pg_temp.mend_missing_operations()
returns table (relation text, row_id bigint, operation text, old_values jsonb, new_values jsonb)
language plpgsql as $$
declare
    missing record;
    type_id integer;
begin
    for missing in
        select s.o_id, min(s.i_id) as i_id from accounts_dep.smena s
         where not exists (select 1 from accounts_dep.oper o where o.id = s.o_id)
         group by s.o_id order by s.o_id
    loop
        insert into accounts_dep.vid_oper (vid) values (format('Операция №%s (удалена)', missing.o_id))
        returning id into type_id;
        relation := 'accounts_dep.vid_oper';
        row_id := type_id;
        operation := 'INSERT';
        old_values := null;
        new_values := jsonb_build_object('id', type_id, 'vid', format('Операция №%s (удалена)', missing.o_id));
        return next;
        insert into accounts_dep.oper (id, vid, naimen, i_id) values (missing.o_id, type_id, 0, missing.i_id);
        relation := 'accounts_dep.oper';
        row_id := missing.o_id;
        new_values := jsonb_build_object('id', missing.o_id, 'vid', type_id, 'naimen', 0, 'i_id', missing.i_id);
        return next;
    end loop;
end
$$;

create or replace function pg_temp.mend_timesheet_twice()
returns table (relation text, row_id bigint, operation text, old_values jsonb, new_values jsonb)
language plpgsql as $$
declare
    twice record;
    days text := '';
    day integer;
begin
    for day in 1 .. 31 loop
        days := days || format('%sd%s = (select max(d%s) from accounts_dep.h_tabel o where (o.w_id, o.smena, o.month, o.year) = (h.w_id, h.smena, h.month, h.year))',
                               case when day > 1 then ', ' else '' end, day, day);
    end loop;
    for twice in
        select w_id, smena, month, year, min(id) as first_id from accounts_dep.h_tabel
         group by 1, 2, 3, 4 having count(*) > 1
    loop
        select to_jsonb(h) into old_values from accounts_dep.h_tabel h where h.id = twice.first_id;
        execute format('update accounts_dep.h_tabel h set %s where h.id = $1', days) using twice.first_id;
        select to_jsonb(h) into new_values from accounts_dep.h_tabel h where h.id = twice.first_id;
        relation := 'accounts_dep.h_tabel';
        row_id := twice.first_id;
        operation := 'UPDATE';
        return next;
        for row_id, old_values in
            delete from accounts_dep.h_tabel h
             where (h.w_id, h.smena, h.month, h.year) = (twice.w_id, twice.smena, twice.month, twice.year)
               and h.id <> twice.first_id
            returning h.id, to_jsonb(h)
        loop
            operation := 'DELETE';
            new_values := null;
            return next;
        end loop;
    end loop;
end
$$;

------------------------------------------------------------------------------
-- Checking and mending, as the command runs them.

create temporary table upgrade_offence (
    position integer,
    name     text,
    relation text,
    row_id   bigint,
    rule     text,
    detail   text
);

create temporary table upgrade_mend_log (
    seq        serial,
    rule_name  text,
    relation   text,
    row_id     bigint,
    operation  text,
    old_values jsonb,
    new_values jsonb
);

-- Moves the sequence of a table's id past its highest key.
create or replace function pg_temp.sequence_past_keys(relation text) returns void
language plpgsql as $$
declare
    sequence_name text := pg_get_serial_sequence(relation, 'id');
    highest numeric;
begin
    if sequence_name is null then
        return;
    end if;
    execute format('select max(id) from %s', relation) into highest;
    if highest is not null then
        execute format('select setval(%L, greatest(%s, (select last_value from %s)))',
                       sequence_name, highest, sequence_name);
    end if;
end
$$;

-- Fills upgrade_offence afresh; returns how many rows break a rule.
create or replace function pg_temp.check_rules() returns bigint
language plpgsql as $$
declare
    r record;
begin
    truncate upgrade_offence;
    for r in select * from upgrade_rule order by position loop
        execute format('insert into upgrade_offence select %s, %L, %L, o.row_id, %L, o.detail from (%s) as o(row_id, detail)',
                       r.position, r.name, r.relation, r.rule, r.offenders);
    end loop;
    return (select count(*) from upgrade_offence);
end
$$;

-- Applies the mend of every rule that has offenders, in order, logging each row.
create or replace function pg_temp.mend_rules() returns bigint
language plpgsql as $$
declare
    r record;
    offenders bigint;
    relation text;
    row_id bigint;
    operation text;
    old_values jsonb;
    new_values jsonb;
begin
    for r in select * from upgrade_rule where mend is not null order by position loop
        execute format('select count(*) from (%s) as o', r.offenders) into offenders;
        if offenders > 0 then
            for relation, row_id, operation, old_values, new_values in execute r.mend loop
                insert into upgrade_mend_log (rule_name, relation, row_id, operation, old_values, new_values)
                values (r.name, relation, row_id, operation, old_values, new_values);
            end loop;
        end if;
    end loop;
    -- Rows added back under their own ids: the keys' sequences go on past them.
    for relation in select distinct l.relation from upgrade_mend_log l where l.operation = 'INSERT' loop
        perform pg_temp.sequence_past_keys(relation);
    end loop;
    return (select count(*) from upgrade_mend_log);
end
$$;

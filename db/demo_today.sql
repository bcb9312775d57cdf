-- Keeps a demo floor alive: when the database has no production record dated
-- today, every worker repeats today what he did on the last working day before
-- it (priced for today's day of the week and his shift), and the time sheet
-- takes today's hours. Run by the demo command at every start; does nothing on
-- a day that already has records.
--
--   psql -v ON_ERROR_STOP=1 -f db/demo_today.sql

\set ON_ERROR_STOP 1
select 'd' || extract(day from current_date)::int as day_column \gset

begin;

create temporary table demo_repeat on commit drop as
select s.*
from accounts_dep.smena s
where not exists (select 1 from accounts_dep.smena where data = current_date)
  and s.data = (select max(data) from accounts_dep.smena
                where data < current_date and extract(isodow from data) < 6);

insert into accounts_dep.smena
    (data, smena, w_id, i_id, o_id, cena, kol_vo, brak, color, time, ok, vvod,
     prize, id_doc, id_doc_item, id_gds_use, id_cons_use, f_gds_qty_use)
select current_date, r.smena, r.w_id, r.i_id, r.o_id,
       round((base.price
              * case when extract(isodow from current_date) in (6, 7) then 2 else 1 end
              * case r.smena when 3 then 1.2 when 4 then 1.5 else 1 end)::numeric, 4)::double precision,
       r.kol_vo, r.brak, r.color, r.time, 'no', current_date::timestamp,
       0, 0, 0, 0, 0, 0
from demo_repeat r
join lateral (select min(price) as price from accounts_dep.norm where o_id = r.o_id) base on base.price is not null;

insert into accounts_dep.h_tabel (w_id, smena, year, month)
select distinct w_id, smena, extract(year from current_date), extract(month from current_date)
from demo_repeat r
where not exists (select 1 from accounts_dep.h_tabel h
                  where h.w_id = r.w_id and h.smena = r.smena
                    and h.year = extract(year from current_date)
                    and h.month = extract(month from current_date));

update accounts_dep.h_tabel h
set :"day_column" = coalesce((select sum(time) from accounts_dep.smena s
                              where s.data = current_date and s.w_id = h.w_id and s.smena = h.smena), 0)
where h.year = extract(year from current_date)
  and h.month = extract(month from current_date)
  and exists (select 1 from demo_repeat);

commit;

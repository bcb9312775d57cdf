-- Demo data for an empty Piecework database (db/schema.sql loaded, nothing
-- else): a shop floor with workers, products, operation types, operations and
-- their norms, production records of the last months up to and including
-- today, and the hours time sheet that those records give.
--
--   psql -v ON_ERROR_STOP=1 -v workers=40 -v records=6000 -v months=4 -v seed=1 \
--        -f db/demo_data.sql
--
-- Variables (all optional):
--   workers   number of workers                      (default 40)
--   records   number of production records           (default 6000)
--   months    months of records back from today      (default 4)
--   seed      seed of the random choices             (default 1)
--   products  number of products                     (default 66)
-- The same variables give the same data on the same day.

\set ON_ERROR_STOP 1

\if :{?workers}
\else
\set workers 40
\endif
\if :{?records}
\else
\set records 6000
\endif
\if :{?months}
\else
\set months 4
\endif
\if :{?seed}
\else
\set seed 1
\endif
\if :{?products}
\else
\set products 66
\endif

begin;

create temporary table demo_settings on commit drop as
select :workers::integer  as workers,
       :records::integer  as records,
       :months::integer   as months,
       :seed::bigint      as seed,
       :products::integer as products;

do $$
declare
    s demo_settings;
begin
    select * into s from demo_settings;
    if s.workers < 1 or s.records < 0 or s.months < 1 or s.products < 1 then
        raise exception 'demo data: workers, months and products must be at least 1, records at least 0';
    end if;
    if exists (select from cmn_contractor.person) or exists (select from accounts_dep.smena)
       or exists (select from cmn_gds_and_srv.gds_and_srv) or exists (select from accounts_dep.vid_oper) then
        raise exception 'demo data goes into an empty database only; this one already has persons, goods, operation types or records';
    end if;
end
$$;

select setseed((seed % 1000000) / 1000000.0) from demo_settings \g /dev/null


------------------------------------------------------------------------------
-- The worker editor's choice lists.

insert into cmn_department.department (id_branch, id_parent, s_code, s_caption, s_description)
values (1, null, '01', 'Заготовительный участок', ''),
       (1, null, '02', 'Штамповочный участок', ''),
       (1, null, '03', 'Сварочный участок', ''),
       (1, null, '04', 'Малярный участок', ''),
       (1, null, '05', 'Сборочный участок', ''),
       (1, null, '06', 'Участок упаковки', ''),
       (1, null, '07', 'Склад готовой продукции', '');

insert into hrms_staffpos.staffpos (id_department, s_code, s_caption, d_begin, d_end, s_description)
select d.id, p.code, p.caption, date '2007-01-01', null, ''
from (values ('01', 'Р01', 'Резчик металла'),
             ('01', 'Р02', 'Гибщик'),
             ('02', 'Ш01', 'Штамповщик'),
             ('03', 'С01', 'Электросварщик'),
             ('04', 'М01', 'Маляр'),
             ('04', 'М02', 'Оператор линии порошковой окраски'),
             ('05', 'Б01', 'Слесарь-сборщик'),
             ('06', 'У01', 'Упаковщик'),
             ('07', 'К01', 'Кладовщик'),
             ('05', 'Н01', 'Мастер смены')) as p(department, code, caption)
join cmn_department.department d on d.s_code = p.department;

insert into adm_role.roles (s_name, s_caption, d_begin, d_end, b_active)
values ('economist', 'Экономист', date '2007-01-01', null, 'true'),
       ('foreman', 'Мастер', date '2007-01-01', null, 'true'),
       ('warehouse', 'Склад', date '2007-01-01', null, 'true'),
       ('admin', 'Администратор', date '2007-01-01', null, 'true');

------------------------------------------------------------------------------
-- Workers: surname and initials, each combination at most once while there
-- are enough of them. Added through the worker list, as the worker editor
-- adds them, so each gets its number s_code.

insert into accounts_dep.person (fio, s_staffpos_hl)
with surname(name) as (
    select unnest(array[
        'Иванов', 'Петров', 'Сидоров', 'Смирнов', 'Кузнецов', 'Попов', 'Васильев',
        'Соколов', 'Михайлов', 'Новиков', 'Фёдоров', 'Морозов', 'Волков', 'Алексеев',
        'Лебедев', 'Семёнов', 'Егоров', 'Павлов', 'Козлов', 'Степанов', 'Николаев',
        'Орлов', 'Андреев', 'Макаров', 'Никитин', 'Захаров', 'Зайцев', 'Соловьёв',
        'Борисов', 'Яковлев', 'Григорьев', 'Романов', 'Воробьёв', 'Сергеев', 'Кузьмин',
        'Фролов', 'Александров', 'Дмитриев', 'Королёв', 'Гусев', 'Киселёв', 'Ильин',
        'Максимов', 'Поляков', 'Сорокин', 'Виноградов', 'Ковалёв', 'Белов', 'Медведев',
        'Антонов', 'Тарасов', 'Жуков', 'Баранов', 'Филиппов', 'Комаров', 'Давыдов',
        'Беляев', 'Герасимов', 'Богданов', 'Осипов', 'Сидорова', 'Иванова', 'Петрова',
        'Кузнецова', 'Смирнова', 'Попова', 'Морозова', 'Волкова', 'Лебедева', 'Козлова'])
), initial(letter) as (
    select unnest(array['А', 'Б', 'В', 'Г', 'Д', 'Е', 'И', 'К', 'Л', 'М', 'Н', 'О',
                        'П', 'Р', 'С', 'Т', 'Ф', 'Ю', 'Я'])
), name_choice as (
    select format('%s %s.%s.', s.name, i1.letter, i2.letter) as fio,
           row_number() over (order by random()) as n,
           count(*) over () as choices
    from surname s, initial i1, initial i2
), department as (
    select s_caption, row_number() over (order by id) as n, count(*) over () as count
    from cmn_department.department
)
select c.fio, d.s_caption
from demo_settings, generate_series(1, workers) as w(n)
join name_choice c on c.n = (w.n - 1) % c.choices + 1
join department d on d.n = (w.n * 3) % d.count + 1
order by w.n;

------------------------------------------------------------------------------
-- Products. Each mark begins with one of the product group codes, and the
-- product's group (nom) follows the rule the product editor holds: of the
-- codes the mark begins with, the last in the table wins.

create temporary table product_group on commit drop as
select code, group_name, ord
from unnest(
    array['ПЛ', 'КР', 'ПП', 'М2', 'ПР', 'ПРН', 'ПРГ', 'ПРZ', 'САМ', 'МДФ', 'УДЛ',
          'КЛОЦ', 'С1КЛ', 'С2КЛ', 'С3КЛ', 'ПДГВ', 'ПРД У', 'ПРД В', 'ПРД Г',
          'КЛ430', 'КР АL', 'КЛ1304'],
    array['Платик', 'Кронштейны оцинкованные', 'Паранитовые прокладки', 'М2',
          'Профиль основной', 'Профиль Н-обр.', 'Профиль ГО', 'Профиль Z-обр.',
          'Саморезы', 'МДФ скобы', 'Удленитель', 'Кляммеры оцинкованные',
          'Кляммеры поворотные', 'Кляммеры дистанционные', 'Кляммеры концевые',
          'Профильи декоративн. горизонт.вертик.', 'Профили дек. угловые',
          'Профили дек. вертикальные', 'Профили дек. горизонтальные',
          'Кляммеры нерж., 430', 'Кронштейны аллюминиевые', 'Кляммеры нерж., 12Х18'])
    with ordinality as g(code, group_name, ord);

insert into cmn_gds_and_srv.gds_and_srv (s_caption, s_description, id_msm_bs, massa, s_group)
with product as (
    select g.code || '-' || (array['40', '60', '80', '100', '120', '150', '200', '250', '300'])[(k - 1) % 9 + 1]
               || case when k > 9 then '/' || ((k - 1) / 9 + 1) else '' end as marka,
           n
    from (select n, (n - 1) % groups + 1 as ord, (n - 1) / groups + 1 as k
          from (select count(*)::int as groups from product_group) as c,
               demo_settings,
               generate_series(1, products) as n) as numbered
    join product_group g using (ord)
)
select p.marka, '', 6,
       (array[0.01, 0.02, 0.025, 0.04, 0.05, 0.1, 0.125, 0.2, 0.25, 0.5])[1 + floor(random() * 10)::int],
       coalesce((select g.group_name from product_group g
                 where starts_with(upper(p.marka), g.code) order by g.ord desc limit 1),
                left(p.marka, 3))
from product p
order by p.n;

------------------------------------------------------------------------------
-- Operation types; those whose name holds "КРАСКА" in upper case are paint
-- operations and the only ones whose records carry a colour.

insert into accounts_dep.vid_oper (vid)
values ('Резка'), ('Гибка'), ('Штамповка'), ('Пробивка'), ('Сверловка'), ('Сварка'),
       ('Зачистка'), ('Покраска'), ('Краска порошковая'), ('Окраска жидкая'),
       ('Сборка'), ('Маркировка'), ('Упаковка');

-- Operations: each product gets a few of the type and kind combinations,
-- always at least one; each operation one to three norms, the cheapest of
-- which is its base price.
insert into accounts_dep.oper (vid, naimen, i_id, cena_new)
select t.id, k.naimen, p.id, 0
from accounts_dep.izdel p
cross join accounts_dep.vid_oper t
cross join (values (0::smallint), (1::smallint)) as k(naimen)
where random() < 0.18
   or (k.naimen = 0 and t.id = (select min(id) from accounts_dep.vid_oper)
       + (p.id % (select count(*) from accounts_dep.vid_oper))::integer)
on conflict do nothing;

insert into accounts_dep.norm (o_id, norma, prize, price)
select o.id,
       o.base_norma * n.tier,
       (n.tier - 1) * 5,
       round((o.base_price * (1 + 0.15 * (n.tier - 1)))::numeric, 2)::double precision
from (select id,
             (array[50, 80, 100, 150, 200, 300])[1 + floor(random() * 6)::int] as base_norma,
             round((0.2 + random() * 7.8)::numeric, 2) as base_price,
             1 + floor(random() * 3)::int as tiers
      from accounts_dep.oper) as o
cross join lateral generate_series(1, o.tiers) as n(tier);

------------------------------------------------------------------------------
-- Production records.
--
-- A worker works one shift of his own (half of them the first, a third the
-- second, the rest the third) on most working days, on some Saturdays and a
-- few Sundays, and now and then stays for overtime (shift 4). Each such slot
-- of a worker, date and shift gets a few records with distinct operations, so
-- no record repeats the worker, operation, product, date, shift and colour;
-- its hours are the slot's hours split over its records. Today's slots are
-- filled first, and today every worker works, so the journal shows records in
-- every shift today.

create temporary table demo_operation on commit drop as
select row_number() over (order by o.id) as n,
       o.id, o.i_id,
       upper(t.vid) like '%КРАСКА%' as paint,
       (select min(price) from accounts_dep.norm where o_id = o.id) as base_price
from accounts_dep.oper o
join accounts_dep.vid_oper t on t.id = o.vid;

create temporary table demo_slot on commit drop as
with worker as (
    select id, row_number() over (order by id) as n from accounts_dep.person
), day as (
    select d::date as data, extract(isodow from d)::int as dow
    from demo_settings,
         generate_series((current_date - make_interval(months => months))::date + 1,
                         current_date, interval '1 day') as d
), worker_day as (
    select w.id as w_id, w.n, d.data, d.dow,
           case when w.n % 6 = 2 then 3 when w.n % 6 in (1, 4) then 2 else 1 end as own_shift,
           random() as work_chance, random() as overtime_chance
    from worker w cross join day d
), working as (
    select * from worker_day
    where data = current_date
       or work_chance < case dow when 6 then 0.25 when 7 then 0.08 else 0.93 end
), slot as (
    select w_id, data, dow, own_shift as smena,
           1 + floor(random() * 3)::int as wanted,
           (array[8, 8, 8, 8, 8, 8, 8, 8, 7, 9, 10, 6])[1 + floor(random() * 12)::int] as hours
    from working
    union all
    select w_id, data, dow, 4, 1 + floor(random() * 2)::int, 2 + floor(random() * 3)::int
    from working
    where overtime_chance < 0.06 or (data = current_date and n % 4 = 1)
), ordered as (
    select s.*,
           sum(wanted) over () as wanted_total,
           row_number() over (order by data = current_date desc, random()) as ord
    from slot s
), scaled as (
    -- Enough records per slot to reach the wanted number of records.
    select o.*,
           wanted * greatest(1, ceil(cfg.records::numeric / nullif(wanted_total, 0)))::int as share
    from ordered o, demo_settings cfg
), placed as (
    select s.*, sum(share) over (order by ord) - share as before
    from scaled s
)
select p.w_id, p.data, p.dow, p.smena, p.hours,
       least(p.share, cfg.records - p.before, (select count(*) from demo_operation))::int as records,
       floor(random() * (select count(*) from demo_operation))::int as first_operation
from placed p, demo_settings cfg
where p.before < cfg.records;

-- The records and their time sheet stand for months that happened before the
-- change log: they are loaded past it (as only the owner may), or a million of
-- them would first be logged as inserted today. Workers, products, operation
-- types, operations and norms are logged.
alter table accounts_dep.smena disable trigger smena_log;
alter table accounts_dep.h_tabel disable trigger h_tabel_log;

insert into accounts_dep.smena
    (data, smena, w_id, i_id, o_id, cena, kol_vo, brak, color, time, ok, vvod,
     prize, id_doc, id_doc_item, id_gds_use, id_cons_use, f_gds_qty_use)
select r.data, r.smena, r.w_id, o.i_id, o.id,
       round((o.base_price
              * case when r.dow in (6, 7) then 2 else 1 end
              * case r.smena when 3 then 1.2 when 4 then 1.5 else 1 end)::numeric, 4)::double precision,
       r.kol_vo,
       case when r.defects_chance < 0.85 then 0
            else least(r.kol_vo, 1 + floor(random() * r.kol_vo * 0.05)::int) end,
       case when not o.paint then 0
            when random() < 0.25 then 1
            else (array[9016, 9010, 9005, 3020, 3005, 5005, 6005, 7024, 8017, 1015])[1 + floor(random() * 10)::int]
       end,
       -- The slot's hours split over its records, the first ones taking the remainder.
       r.hours / r.records + case when r.k <= r.hours % r.records then 1 else 0 end,
       case when r.accept_chance < 0.15 then 'ok' when r.accept_chance < 0.25 then 'да' else 'no' end,
       r.data::timestamp,
       0, 0, 0, 0, 0, 0
from (select s.*, k,
             10 + floor(random() * 390)::int as kol_vo,
             random() as defects_chance,
             random() as accept_chance
      from demo_slot s
      cross join lateral generate_series(1, s.records) as k) as r
join demo_operation o
  on o.n = (r.first_operation + r.k - 1) % (select count(*) from demo_operation) + 1;


------------------------------------------------------------------------------
-- The time sheet the records give: a row per worker, shift and month with
-- records, each day cell the summed hours of that worker, shift and date.

insert into accounts_dep.h_tabel
    (w_id, smena, year, month,
     d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14, d15, d16,
     d17, d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31)
select w_id, smena, extract(year from data), extract(month from data),
       coalesce(sum(hours) filter (where extract(day from data) = 1), 0),
       coalesce(sum(hours) filter (where extract(day from data) = 2), 0),
       coalesce(sum(hours) filter (where extract(day from data) = 3), 0),
       coalesce(sum(hours) filter (where extract(day from data) = 4), 0),
       coalesce(sum(hours) filter (where extract(day from data) = 5), 0),
       coalesce(sum(hours) filter (where extract(day from data) = 6), 0),
       coalesce(sum(hours) filter (where extract(day from data) = 7), 0),
       coalesce(sum(hours) filter (where extract(day from data) = 8), 0),
       coalesce(sum(hours) filter (where extract(day from data) = 9), 0),
       coalesce(sum(hours) filter (where extract(day from data) = 10), 0),
       coalesce(sum(hours) filter (where extract(day from data) = 11), 0),
       coalesce(sum(hours) filter (where extract(day from data) = 12), 0),
       coalesce(sum(hours) filter (where extract(day from data) = 13), 0),
       coalesce(sum(hours) filter (where extract(day from data) = 14), 0),
       coalesce(sum(hours) filter (where extract(day from data) = 15), 0),
       coalesce(sum(hours) filter (where extract(day from data) = 16), 0),
       coalesce(sum(hours) filter (where extract(day from data) = 17), 0),
       coalesce(sum(hours) filter (where extract(day from data) = 18), 0),
       coalesce(sum(hours) filter (where extract(day from data) = 19), 0),
       coalesce(sum(hours) filter (where extract(day from data) = 20), 0),
       coalesce(sum(hours) filter (where extract(day from data) = 21), 0),
       coalesce(sum(hours) filter (where extract(day from data) = 22), 0),
       coalesce(sum(hours) filter (where extract(day from data) = 23), 0),
       coalesce(sum(hours) filter (where extract(day from data) = 24), 0),
       coalesce(sum(hours) filter (where extract(day from data) = 25), 0),
       coalesce(sum(hours) filter (where extract(day from data) = 26), 0),
       coalesce(sum(hours) filter (where extract(day from data) = 27), 0),
       coalesce(sum(hours) filter (where extract(day from data) = 28), 0),
       coalesce(sum(hours) filter (where extract(day from data) = 29), 0),
       coalesce(sum(hours) filter (where extract(day from data) = 30), 0),
       coalesce(sum(hours) filter (where extract(day from data) = 31), 0)
from (select w_id, smena, data, sum(time) as hours
      from accounts_dep.smena
      group by w_id, smena, data) as day_hours
group by w_id, smena, extract(year from data), extract(month from data);

alter table accounts_dep.smena enable trigger smena_log;
alter table accounts_dep.h_tabel enable trigger h_tabel_log;

commit;

analyze;

select (select count(*) from accounts_dep.person) as workers,
       (select count(*) from accounts_dep.izdel) as products,
       (select count(*) from accounts_dep.oper) as operations,
       (select count(*) from accounts_dep.norm) as norms,
       (select count(*) from accounts_dep.smena) as records,
       (select count(*) from accounts_dep.h_tabel) as time_sheet_rows;

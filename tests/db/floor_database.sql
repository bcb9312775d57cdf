-- A floor's database from before this client: only the relations the client's
-- statements name, as the earlier program kept them (keys from serial columns, no
-- constraint but the primary keys, the worker list a table of its own beside the
-- persons, the product group in s_description), with three years of records and
-- the rows that the current schema refuses, each with an id of its own that the
-- upgrade test names:
--
--   smena 900001   30 hours in one record
--   smena 900002   15 defects of 10 pieces
--   smena 900003   names worker 25, who is on neither the worker list nor the persons
--   smena 900004   names product 12, which was deleted
--   smena 900005   the same record as 900006 (worker, operation, product, date,
--   smena 900006   shift, colour), at the same price
--   smena 900007   names operation 999, which was deleted
--   smena 900011   no colour and no hours written (empty)
--   norm  900008   a norm of operation 999
--   vid_oper 5     «сборка», the name of type 1 («СБОРКА») in another case
--   gds_and_srv 13 «ст-1», the mark of product 1 («СТ-1») in another case
--   h_tabel 900010 the same worker, shift and month as row 900009
--
-- Workers 23 and 24 were taken off the worker list and are still persons; persons
-- 100 to 102 are contractors of the surrounding database, never on the list.
-- Loaded into an empty UTF-8 database by the test.

begin;

create schema accounts_dep;
create schema cmn_contractor;
create schema cmn_gds_and_srv;
create schema hrms_staffpos;
create schema cmn_department;
create schema adm_role;

create domain public.t_id as bigint;
create domain public.t_integer as integer;

create sequence cmn_department.department_id_seq;
create table cmn_department.department (
    id            numeric(15, 0) primary key
                  default nextval('cmn_department.department_id_seq'::regclass),
    id_branch     numeric(15, 0),
    id_parent     numeric(15, 0),
    s_code        varchar(254),
    s_caption     varchar(254) not null,
    s_description varchar(4000)
);
alter sequence cmn_department.department_id_seq owned by cmn_department.department.id;

create sequence hrms_staffpos.staffpos_id_seq;
create table hrms_staffpos.staffpos (
    id            numeric(15, 0) primary key
                  default nextval('hrms_staffpos.staffpos_id_seq'::regclass),
    id_department numeric(15, 0),
    s_code        varchar(254),
    s_caption     varchar(254) not null,
    d_begin       date,
    d_end         date,
    s_description varchar(4000)
);
alter sequence hrms_staffpos.staffpos_id_seq owned by hrms_staffpos.staffpos.id;

create sequence adm_role.roles_id_seq;
create table adm_role.roles (
    id            numeric(15, 0) primary key
                  default nextval('adm_role.roles_id_seq'::regclass),
    s_name        varchar(30) not null,
    s_caption     varchar(254) not null,
    d_begin       date,
    d_end         date,
    b_active      varchar(5)
);
alter sequence adm_role.roles_id_seq owned by adm_role.roles.id;

create table cmn_contractor.person (
    id        serial primary key,
    s_caption varchar(254),
    s_code    varchar(254)
);

create sequence cmn_gds_and_srv.gds_and_srv_id_seq;
create table cmn_gds_and_srv.gds_and_srv (
    id            numeric(15, 0) primary key
                  default nextval('cmn_gds_and_srv.gds_and_srv_id_seq'::regclass),
    s_caption     varchar(254) not null,
    s_description varchar(4000),
    id_msm_bs     numeric(15, 0),
    massa         numeric(28, 6)
);
alter sequence cmn_gds_and_srv.gds_and_srv_id_seq owned by cmn_gds_and_srv.gds_and_srv.id;

create view accounts_dep.izdel as
select id, s_caption as marka, s_description as nom, massa from cmn_gds_and_srv.gds_and_srv;

create table accounts_dep.person (
    id            integer primary key,
    fio           varchar(254),
    s_staffpos_hl varchar(254)
);

create table accounts_dep.vid_oper (id serial primary key, vid varchar(50));
create table accounts_dep.oper (
    id serial primary key, vid integer, naimen smallint, i_id integer, cena_new numeric(19, 4)
);
create table accounts_dep.norm (
    id serial primary key, o_id integer, norma integer, prize integer, price double precision
);

create table accounts_dep.smena (
    id            serial primary key,
    data          date,
    smena         smallint,
    w_id          integer,
    i_id          integer,
    o_id          integer,
    cena          double precision,
    kol_vo        integer,
    brak          smallint,
    color         integer,
    time          integer,
    ok            varchar(255),
    vvod          timestamp(0) without time zone,
    prize         double precision,
    id_doc        numeric(15, 0),
    id_doc_item   numeric(15, 0),
    id_gds_use    numeric(15, 0),
    id_cons_use   numeric(15, 0),
    f_gds_qty_use double precision
);

create table accounts_dep.h_tabel (
    id serial primary key, w_id integer, smena smallint, month smallint, year smallint,
    d1 smallint, d2 smallint, d3 smallint, d4 smallint, d5 smallint, d6 smallint, d7 smallint,
    d8 smallint, d9 smallint, d10 smallint, d11 smallint, d12 smallint, d13 smallint,
    d14 smallint, d15 smallint, d16 smallint, d17 smallint, d18 smallint, d19 smallint,
    d20 smallint, d21 smallint, d22 smallint, d23 smallint, d24 smallint, d25 smallint,
    d26 smallint, d27 smallint, d28 smallint, d29 smallint, d30 smallint, d31 smallint
);

create table accounts_dep.ver (d integer, t integer, delim varchar(255));
insert into accounts_dep.ver values (20190301, 36000, null);

------------------------------------------------------------------------------
-- The floor: 24 workers (23 and 24 since taken off the list), three contractors.

insert into cmn_contractor.person (id, s_caption, s_code)
select n, format('Работник %s', n), n::text from generate_series(1, 24) n;
insert into cmn_contractor.person (id, s_caption, s_code)
values (100, 'ООО «Поставщик»', '5001'), (101, 'ИП Сидоров', '5002'), (102, 'АО «Склад»', '5003');
select setval('cmn_contractor.person_id_seq', 102);
insert into accounts_dep.person (id, fio, s_staffpos_hl)
select n, format('Работник %s', n), case when n % 2 = 0 then 'сборщик' else 'маляр' end
from generate_series(1, 22) n;

insert into cmn_gds_and_srv.gds_and_srv (id, s_caption, s_description, id_msm_bs, massa)
select n, format('СТ-%s', n), case when n <= 6 then 'Столы' else 'Стулья' end, 6, n * 0.5
from generate_series(1, 12) n;
select setval('cmn_gds_and_srv.gds_and_srv_id_seq', 12);

insert into accounts_dep.vid_oper (id, vid) values (1, 'СБОРКА'), (2, 'КРАСКА'), (3, 'ШЛИФОВКА'), (4, 'УПАКОВКА');
select setval('accounts_dep.vid_oper_id_seq', 4);

-- Two operations per product (blanks and finished goods alternate), a norm or two each.
insert into accounts_dep.oper (id, vid, naimen, i_id, cena_new)
select (p - 1) * 2 + k, ((p + k) % 4) + 1, k - 1, p, 0 from generate_series(1, 12) p, generate_series(1, 2) k;
select setval('accounts_dep.oper_id_seq', 24);
insert into accounts_dep.norm (o_id, norma, prize, price)
select o, 100, 0, 5 + (o % 7) * 1.25 from generate_series(1, 24) o;
insert into accounts_dep.norm (o_id, norma, prize, price)
select o, 120, 10, 4 + (o % 5) from generate_series(1, 24, 3) o;

-- Three years of weekdays: each day a third of the workers, one record each, on
-- the operations of products 1 to 11.
insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, cena, kol_vo, brak, color, time, ok, vvod,
                                prize, id_doc, id_doc_item, id_gds_use, id_cons_use, f_gds_qty_use)
select d::date, 1 + (w % 3), w, ((o - 1) / 2) + 1, o, 5 + (o % 7) * 1.25, 10 + (w * 7 + day_no) % 40,
       (w + day_no) % 3, 0, 4 + (w + day_no) % 5,
       case when d < date '2021-06-01' then 'ok' else 'no' end, d::date, 0, 0, 0, 0, 0, 0
from (select d, row_number() over (order by d) as day_no
        from generate_series(date '2019-01-01', date '2021-12-31', interval '1 day') d
       where extract(isodow from d) < 6) days,
     generate_series(1, 24) w,
     lateral (select 1 + ((day_no * 7 + w) % 22)::integer as o) pick
where (day_no + w) % 3 = 0
  and (w <= 22 or d < date '2020-01-01');

------------------------------------------------------------------------------
-- What the current schema refuses.

insert into accounts_dep.smena (id, data, smena, w_id, i_id, o_id, cena, kol_vo, brak, color, time, ok, vvod, prize)
values (900001, date '2021-12-06', 1, 1, 1, 1, 6.25, 10, 0, 0, 30, 'no', date '2021-12-06', 0),
       (900002, date '2021-12-06', 1, 2, 1, 2, 7.5, 10, 15, 0, 8, 'no', date '2021-12-06', 0),
       (900003, date '2021-12-06', 1, 25, 1, 1, 6.25, 12, 0, 0, 8, 'no', date '2021-12-06', 0),
       (900004, date '2021-12-06', 1, 3, 12, 23, 5, 20, 1, 0, 8, 'no', date '2021-12-06', 0),
       (900005, date '2021-12-07', 2, 4, 2, 3, 8.75, 14, 1, 5, 5, 'no', date '2021-12-07', 0),
       (900006, date '2021-12-07', 2, 4, 2, 3, 8.75, 6, 0, 5, 3, 'no', date '2021-12-07', 0),
       (900007, date '2021-12-08', 1, 5, 3, 999, 9, 10, 0, 0, 8, 'no', date '2021-12-08', 0),
       (900011, date '2021-12-08', 1, 6, 1, 1, 6.25, 4, 0, null, null, 'no', date '2021-12-08', 0);
select setval('accounts_dep.smena_id_seq', 900011);
insert into accounts_dep.norm (id, o_id, norma, prize, price) values (900008, 999, 100, 0, 9);
delete from cmn_gds_and_srv.gds_and_srv where id = 12;
insert into accounts_dep.vid_oper (id, vid) values (5, 'сборка');
select setval('accounts_dep.vid_oper_id_seq', 5);
insert into cmn_gds_and_srv.gds_and_srv (id, s_caption, s_description, id_msm_bs, massa)
values (13, 'ст-1', 'Столы', 6, 0.5);

insert into accounts_dep.h_tabel (id, w_id, smena, month, year, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10,
    d11, d12, d13, d14, d15, d16, d17, d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31)
values (900009, 7, 2, 12, 2021, 8, 8, 0, 0, 0, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
       (900010, 7, 2, 12, 2021, 8, 0, 6, 0, 0, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);

commit;

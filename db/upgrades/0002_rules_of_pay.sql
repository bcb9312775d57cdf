-- Step 2: the rules of pay on the server (prices from the norms, defects within
-- the quantity, finite prices, the hours of a worker's day within a time sheet
-- cell, new records not accepted), the version row written only through its
-- function, and reference rows that records name kept from deletion.
--
-- Every statement can run again. piecework-db runs the step after the rules
-- (rules.sql) hold: no record breaks the constraints, so they are validated here;
-- roles.sql, run after the steps, gives the workstations the function in place
-- of their rights to write the version row.

create or replace function accounts_dep.price_round(price double precision) returns double precision
language sql immutable strict parallel safe
return round(price * 10000::double precision) / 10000::double precision;

create or replace function accounts_dep.final_price(base double precision, day_off boolean, shift integer)
returns double precision
language sql immutable strict parallel safe
return accounts_dep.price_round(
    (base * case when day_off then 2::double precision else 1::double precision end)
    * case shift when 3 then 1.2::double precision when 4 then 1.5::double precision
                 else 1::double precision end);

-- (Bodies that read tables are quoted, so that they hold no dependency on them.)
-- The base price of an operation as the operations list reads it (the lowest norm
-- price through numeric, 15 significant digits); null for an operation without norms.
create or replace function accounts_dep.base_price(operation integer) returns double precision
language sql stable strict parallel safe as $$
    select min(price)::numeric::double precision from accounts_dep.norm where o_id = operation
$$;

create or replace function accounts_dep.person_delete() returns trigger
language plpgsql as $$
begin
    if accounts_dep.worker_has_records(old.id, (select s_code from cmn_contractor.person where id = old.id)) then
        raise exception 'Работник используется в записях, удаление невозможно!'
            using errcode = '23503';
    end if;
    update cmn_contractor.person set d_end = current_date where id = old.id;
    return old;
end
$$;

create or replace function accounts_dep.smena_pay_rules() returns trigger
language plpgsql set search_path = pg_catalog, pg_temp as $$
declare
    base double precision;
    hours bigint;
begin
    if pg_has_role(current_user, (select relowner from pg_class where oid = tg_relid), 'MEMBER') then
        return new;
    end if;

    if tg_op = 'INSERT' and new.ok is distinct from 'no' then
        raise exception 'Новая запись не может быть принята: отметку о приемке ставит склад'
            using errcode = '42501';
    end if;

    if not (tg_op = 'UPDATE' and new.o_id = old.o_id and new.smena = old.smena
            and (new.cena = old.cena or new.cena = accounts_dep.price_round(old.cena))) then
        base := accounts_dep.base_price(new.o_id);
        if base is null or new.cena not in (accounts_dep.final_price(base, false, new.smena),
                                            accounts_dep.final_price(base, true, new.smena)) then
            raise exception 'Цена записи % не соответствует нормам операции % (смена %)',
                new.cena, new.o_id, new.smena
                using errcode = 'PW001';
        end if;
    end if;

    if tg_op = 'INSERT' or (new.w_id, new.data, new.smena, new.time)
                           is distinct from (old.w_id, old.data, old.smena, old.time) then
        if current_setting('transaction_isolation') = 'repeatable read' then
            raise exception 'Записи пишутся в транзакциях read committed или serializable'
                using errcode = '0A000';
        end if;
        -- The time sheet row's lock, as the client's day hours take it: the month's
        -- shared, then the row's (worker; shift, year and month packed into one key).
        perform pg_advisory_xact_lock_shared(-1, extract(year from new.data)::integer * 100
                                                 + extract(month from new.data)::integer),
                pg_advisory_xact_lock(new.w_id, new.smena * 1000000
                                                + extract(year from new.data)::integer * 100
                                                + extract(month from new.data)::integer);
        select coalesce(sum(time), 0) + new.time into hours
          from accounts_dep.smena
         where w_id = new.w_id and data = new.data and smena = new.smena and id <> new.id;
        if hours > 32767 then
            raise exception 'Часы работника % за % в смене % (%) не помещаются в ячейку табеля',
                new.w_id, to_char(new.data, 'DD.MM.YYYY'), new.smena, hours
                using errcode = '22003';
        end if;
    end if;
    return new;
end
$$;

drop trigger if exists smena_pay_rules on accounts_dep.smena;
drop trigger if exists person_named_by_records on cmn_contractor.person;
drop trigger if exists gds_and_srv_named_by_records on cmn_gds_and_srv.gds_and_srv;
drop trigger if exists vid_oper_named_by_records on accounts_dep.vid_oper;
drop trigger if exists oper_named_by_records on accounts_dep.oper;
create trigger smena_pay_rules before insert or update on accounts_dep.smena
    for each row execute function accounts_dep.smena_pay_rules();

------------------------------------------------------------------------------
-- Records keep what they name. There are no foreign keys (a record names its
-- worker by the person's id or number), so triggers refuse deleting a worker,
-- product, operation type or operation that a record names, or changing the key
-- a record names it by: its records would otherwise leave the journal, the
-- reports and the time sheet without a trace. They hold for everybody, the owner
-- included. SQLSTATE 23503, as for a foreign key.

create or replace function accounts_dep.refuse_deleting_named() returns trigger
language plpgsql set search_path = pg_catalog, pg_temp as $$
declare
    named boolean;
    what text;
begin
    -- A change of other columns (the trigger fires on a key in the SET list) is none.
    if tg_op = 'UPDATE' and tg_table_name <> 'person' then
        if new.id = old.id then
            return new;
        end if;
    end if;
    case tg_table_schema || '.' || tg_table_name
    when 'cmn_contractor.person' then
        if tg_op = 'UPDATE' and (new.id, new.s_code) is not distinct from (old.id, old.s_code) then
            return new;
        end if;
        named := accounts_dep.worker_has_records(old.id, old.s_code);
        what := 'Работник';
    when 'cmn_gds_and_srv.gds_and_srv' then
        named := exists (select 1 from accounts_dep.smena where i_id = old.id);
        what := 'Изделие';
    when 'accounts_dep.vid_oper' then
        named := exists (select 1 from accounts_dep.smena s join accounts_dep.oper o on o.id = s.o_id
                          where o.vid = old.id);
        what := 'Вид операции';
    when 'accounts_dep.oper' then
        named := exists (select 1 from accounts_dep.smena where o_id = old.id);
        what := 'Операция';
    end case;
    if named then
        if tg_op = 'UPDATE' then
            raise exception '% используется в записях, изменение номера невозможно!', what
                using errcode = '23503';
        end if;
        raise exception '% используется в записях, удаление невозможно!', what
            using errcode = '23503';
    end if;
    return case when tg_op = 'UPDATE' then new else old end;
end
$$;

-- Records name a worker by the person's id or by the person's number.
create or replace function accounts_dep.worker_has_records(person_id integer, person_code text) returns boolean
language sql stable parallel safe as $$
    select exists (select 1 from accounts_dep.smena
                    where w_id = person_id or w_id = person_code::bigint)
$$;

create trigger person_named_by_records before delete or update of id, s_code on cmn_contractor.person
    for each row execute function accounts_dep.refuse_deleting_named();
create trigger gds_and_srv_named_by_records before delete or update of id on cmn_gds_and_srv.gds_and_srv
    for each row execute function accounts_dep.refuse_deleting_named();
create trigger vid_oper_named_by_records before delete or update of id on accounts_dep.vid_oper
    for each row execute function accounts_dep.refuse_deleting_named();
create trigger oper_named_by_records before delete or update of id on accounts_dep.oper
    for each row execute function accounts_dep.refuse_deleting_named();

create or replace function accounts_dep.register_build(build_date integer, build_time integer)
returns table (d integer, t integer)
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
    if build_date is null or build_time is null or build_time not between 0 and 86399
       or build_date < 19000101 or build_date > to_char(current_date + 1, 'YYYYMMDD')::integer then
        raise exception 'Недопустимая отметка сборки %.%: не позднее завтрашнего дня по часам сервера',
            build_date, build_time
            using errcode = '22023';
    end if;
    -- SHARE ROW EXCLUSIVE conflicts with itself and every writer, not with readers.
    lock table accounts_dep.ver in share row exclusive mode;
    update accounts_dep.ver v set d = build_date, t = build_time
     where (coalesce(v.d, 0), coalesce(v.t, 0)) < (build_date, build_time);
    insert into accounts_dep.ver (d, t)
    select build_date, build_time where not exists (select 1 from accounts_dep.ver);
    return query select coalesce(v.d, 0), coalesce(v.t, 0) from accounts_dep.ver v
                  order by 1 desc, 2 desc limit 1;
end
$$;

revoke all on function accounts_dep.register_build(integer, integer) from public;


-- Constraints of records and norms; a constraint once there is left as it is.
do $$
begin
    if not exists (select 1 from pg_constraint where conname = 'smena_price_finite') then
        alter table accounts_dep.smena add constraint smena_price_finite
            check (cena > '-Infinity' and cena < 'Infinity') not valid;
    end if;
    if not exists (select 1 from pg_constraint where conname = 'smena_defects_within_quantity') then
        alter table accounts_dep.smena add constraint smena_defects_within_quantity
            check (brak between 0 and kol_vo) not valid;
    end if;
    if not exists (select 1 from pg_constraint where conname = 'norm_price_finite') then
        alter table accounts_dep.norm add constraint norm_price_finite
            check (price > '-Infinity' and price < 'Infinity') not valid;
    end if;
end
$$;

-- Validated at once: the rules have found no row that breaks them. A constraint
-- left NOT VALID by an earlier run of this change by hand is validated too.
alter table accounts_dep.smena validate constraint smena_price_finite;
alter table accounts_dep.smena validate constraint smena_defects_within_quantity;
alter table accounts_dep.norm validate constraint norm_price_finite;

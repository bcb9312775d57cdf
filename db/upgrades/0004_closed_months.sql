-- Step 4: closed months: the closing date kept by the database, the triggers that
-- refuse writes on closed days, and the two functions that move the date. The
-- grants are roles.sql's, which piecework-db runs after the steps.
--
-- Every statement can run again; piecework-db runs it in its one transaction.

------------------------------------------------------------------------------
-- Closed months: once a month's pay has been paid from its records, nobody
-- changes them. Every day up to and including closed_until is closed, and the
-- database refuses, whichever client or login writes, a production record
-- inserted, changed or deleted on a closed day (a record moved into or out of
-- one too) and a time sheet row written where it covers closed days. Only
-- close_period and reopen_period move the date; both write a row of their own
-- into the change log. The refusal has the SQLSTATE PWC01, the refusals of
-- the two functions PWC02; the client shows their messages as they stand.
--
-- The owner's own maintenance of a closed month switches the guarding triggers
-- off inside its transaction (alter table ... disable trigger ..., then enable
-- again before the commit); nobody else may alter the tables.

create table if not exists accounts_dep.period_close (
    -- The database has one closing date: one row, which the schema makes.
    only_row     boolean primary key default true constraint period_close_one_row check (only_row),
    -- Empty while no day is closed.
    closed_until date
);
insert into accounts_dep.period_close (only_row, closed_until) values (true, null) on conflict do nothing;
revoke all on accounts_dep.period_close from public;

-- The refusal itself, the closing date written as the floor writes dates.
create or replace function accounts_dep.refuse_closed_period(until date) returns void
language plpgsql as $$
begin
    raise exception using
        errcode = 'PWC01',
        message = format('Период по %s закрыт, изменение невозможно', to_char(until, 'DD.MM.YYYY'));
end
$$;

-- Before each writing statement on a guarded table: the closing row is locked in
-- share mode until the writer's transaction ends, so a closing waits for every
-- writer that has begun and every later writer reads the date the closing left
-- (a writer whose snapshot is older than the closing gets a serialization
-- failure instead). The row triggers then read the date without a lock.
create or replace function accounts_dep.hold_period_close() returns trigger
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
    perform 1 from accounts_dep.period_close for share;
    return null;
end
$$;

create or replace function accounts_dep.closed_until() returns date
language sql stable security definer set search_path = pg_catalog, pg_temp as $$
    select closed_until from accounts_dep.period_close
$$;

-- A record is refused when it stands, or comes to stand, on a closed day.
create or replace function accounts_dep.smena_closed_period() returns trigger
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
    until constant date := accounts_dep.closed_until();
begin
    if until is not null
       and ((tg_op <> 'INSERT' and old.data <= until) or (tg_op <> 'DELETE' and new.data <= until)) then
        perform accounts_dep.refuse_closed_period(until);
    end if;
    if tg_op = 'DELETE' then
        return old;
    end if;
    return new;
end
$$;

-- Emptying the records or the time sheet is refused while any of its rows
-- stands on a closed day.
create or replace function accounts_dep.truncate_closed_period() returns trigger
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
    until date;
begin
    perform 1 from accounts_dep.period_close for share;
    until := accounts_dep.closed_until();
    if until is not null
       and (tg_table_name = 'smena' and exists (select 1 from accounts_dep.smena where data <= until)
            or tg_table_name = 'h_tabel'
               and exists (select 1 from accounts_dep.h_tabel where make_date(year, month, 1) <= until)) then
        perform accounts_dep.refuse_closed_period(until);
    end if;
    return null;
end
$$;

-- The hours of a time sheet row on its closed days (1 … the last closed day of
-- its month); empty when none of its days is closed.
create or replace function accounts_dep.closed_day_hours(row_values jsonb, until date) returns jsonb
language sql immutable as $$
    select coalesce(jsonb_agg(row_values -> ('d' || day) order by day), '[]'::jsonb)
      from generate_series(1, least(31, until - make_date((row_values->>'year')::integer,
                                                           (row_values->>'month')::integer, 1) + 1)) day
$$;

-- A time sheet row of a wholly closed month is not written at all. In a month
-- closed only in part, a write is refused when it changes the hours of a closed
-- day (a row inserted, deleted or moved carries its hours in or out), so the
-- records of the month's open days still write their day cells.
create or replace function accounts_dep.h_tabel_closed_period() returns trigger
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
    until constant date := accounts_dep.closed_until();
    before_row jsonb;
    after_row jsonb;
    hours_before jsonb := '[]'::jsonb;
    hours_after jsonb := '[]'::jsonb;
    row_values jsonb;
begin
    if until is not null then
        if tg_op <> 'INSERT' then
            before_row := to_jsonb(old);
        end if;
        if tg_op <> 'DELETE' then
            after_row := to_jsonb(new);
        end if;
        foreach row_values in array array[before_row, after_row] loop
            continue when row_values is null;
            if (make_date((row_values->>'year')::integer, (row_values->>'month')::integer, 1)
                + interval '1 month - 1 day')::date <= until then
                perform accounts_dep.refuse_closed_period(until);
            end if;
        end loop;
        if before_row is not null then
            hours_before := accounts_dep.closed_day_hours(before_row, until);
        end if;
        if after_row is not null then
            hours_after := accounts_dep.closed_day_hours(after_row, until);
        end if;
        if before_row is not null and after_row is not null
           and (before_row->'w_id', before_row->'smena', before_row->'month', before_row->'year')
               = (after_row->'w_id', after_row->'smena', after_row->'month', after_row->'year') then
            -- The same row: only its closed days' hours count.
            if hours_before <> hours_after then
                perform accounts_dep.refuse_closed_period(until);
            end if;
        elsif exists (select 1 from jsonb_array_elements(hours_before || hours_after) h where h <> '0'::jsonb) then
            perform accounts_dep.refuse_closed_period(until);
        end if;
    end if;
    if tg_op = 'DELETE' then
        return old;
    end if;
    return new;
end
$$;

drop trigger if exists smena_hold_period_close on accounts_dep.smena;
create trigger smena_hold_period_close before insert or update or delete on accounts_dep.smena
    for each statement execute function accounts_dep.hold_period_close();
drop trigger if exists smena_closed_period on accounts_dep.smena;
create trigger smena_closed_period before insert or update or delete on accounts_dep.smena
    for each row execute function accounts_dep.smena_closed_period();
drop trigger if exists smena_truncate_closed_period on accounts_dep.smena;
create trigger smena_truncate_closed_period before truncate on accounts_dep.smena
    for each statement execute function accounts_dep.truncate_closed_period();
drop trigger if exists h_tabel_hold_period_close on accounts_dep.h_tabel;
create trigger h_tabel_hold_period_close before insert or update or delete on accounts_dep.h_tabel
    for each statement execute function accounts_dep.hold_period_close();
drop trigger if exists h_tabel_closed_period on accounts_dep.h_tabel;
create trigger h_tabel_closed_period before insert or update or delete on accounts_dep.h_tabel
    for each row execute function accounts_dep.h_tabel_closed_period();
drop trigger if exists h_tabel_truncate_closed_period on accounts_dep.h_tabel;
create trigger h_tabel_truncate_closed_period before truncate on accounts_dep.h_tabel
    for each statement execute function accounts_dep.truncate_closed_period();

-- Moves the closing date on to `until` (every day up to and including it is
-- closed), never back; closing the date already closed does nothing. Waits for
-- the writers of records and time sheet rows that have begun, and keeps new
-- ones waiting, until the closing commits. Returns the closing date.
create or replace function accounts_dep.close_period(until date) returns date
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
    closed date;
begin
    if until is null then
        raise exception using errcode = 'PWC02', message = 'Не указана дата закрытия периода';
    end if;
    -- In exclusive mode the writers' share locks queue behind the closing instead
    -- of passing it one after another.
    lock table accounts_dep.period_close in exclusive mode;
    -- The one row, also where maintenance has removed it.
    insert into accounts_dep.period_close (only_row, closed_until) values (true, null) on conflict do nothing;
    select closed_until into closed from accounts_dep.period_close for update;
    if until = closed then
        return closed;
    end if;
    if until < closed then
        raise exception using errcode = 'PWC02',
            message = format('Период уже закрыт по %s. Дата закрытия не передвигается назад: откройте период.',
                             to_char(closed, 'DD.MM.YYYY'));
    end if;
    update accounts_dep.period_close set closed_until = until;
    insert into accounts_dep.change_log (table_name, operation, old_values, new_values)
    values ('accounts_dep.period_close', 'UPDATE', jsonb_build_object('closed_until', closed),
            jsonb_build_object('closed_until', until));
    return until;
end
$$;

-- Moves the closing date back to `until` (empty: no day stays closed), for the
-- reason given, which the change log keeps. Returns the closing date.
create or replace function accounts_dep.reopen_period(until date, reason text) returns date
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
    closed date;
begin
    if reason is null or btrim(reason) = '' then
        raise exception using errcode = 'PWC02', message = 'Укажите причину открытия периода';
    end if;
    lock table accounts_dep.period_close in exclusive mode;
    select closed_until into closed from accounts_dep.period_close for update;
    if closed is null then
        raise exception using errcode = 'PWC02', message = 'Период не закрыт';
    end if;
    if until >= closed then
        raise exception using errcode = 'PWC02',
            message = format('Период закрыт по %s: открыть можно только с более ранней даты.',
                             to_char(closed, 'DD.MM.YYYY'));
    end if;
    update accounts_dep.period_close set closed_until = until;
    insert into accounts_dep.change_log (table_name, operation, old_values, new_values)
    values ('accounts_dep.period_close', 'UPDATE', jsonb_build_object('closed_until', closed),
            jsonb_build_object('closed_until', until, 'reason', btrim(reason)));
    return until;
end
$$;

-- Closing and reopening are the administrator's (db/roles.sql grants them).
revoke all on function accounts_dep.close_period(date), accounts_dep.reopen_period(date, text) from public;

-- Step 3: the change log as it now is: every table that decides pay is logged
-- (also the hours time sheet, the products and the operation types), a log row
-- keeps the names as they were at the change, and a record moved to another
-- worker is found under both. Log rows written before it keep no names: the
-- client shows them with the names of today.
--
-- Every statement can run again; piecework-db runs it in its one transaction.

alter table accounts_dep.change_log add column if not exists former_worker_id integer;
alter table accounts_dep.change_log add column if not exists subject text;
alter table accounts_dep.change_log add column if not exists names jsonb;

create index if not exists change_log_former_worker on accounts_dep.change_log (former_worker_id)
    where former_worker_id is not null;

-- What the floor calls a row the logged values refer to, as the client shows it:
-- a worker by id first, then by number (records name a worker by either), a
-- product by its mark, an operation type by its name, an operation as
-- "mark; type; kind". Null when there is no such row. Called by the log
-- function alone, as the owner.
create or replace function accounts_dep.operation_name(product numeric, type integer, kind integer) returns text
language sql stable set search_path = pg_catalog, pg_temp as $$
    select coalesce((select btrim(g.s_caption) from cmn_gds_and_srv.gds_and_srv g where g.id = product), '')
           || '; ' || coalesce((select btrim(v.vid) from accounts_dep.vid_oper v where v.id = type), '')
           || '; ' || case when kind = 0 then 'Готовая продукция' else 'Заготовки' end
$$;

create or replace function accounts_dep.floor_name(kind text, ref text) returns text
language plpgsql stable set search_path = pg_catalog, pg_temp as $$
begin
    if ref is null or ref !~ '^-?[0-9]{1,18}$' then
        return null;
    end if;
    if kind = 'worker' then
        return (select btrim(p.s_caption) from cmn_contractor.person p
                 where p.id = ref::bigint or p.s_code::public.t_id = ref::bigint
                 order by p.id = ref::bigint desc limit 1);
    elsif kind = 'product' then
        return (select btrim(g.s_caption) from cmn_gds_and_srv.gds_and_srv g where g.id = ref::numeric);
    elsif kind = 'type' then
        return (select btrim(v.vid) from accounts_dep.vid_oper v where v.id = ref::bigint);
    elsif kind = 'operation' then
        return (select accounts_dep.operation_name(o.i_id, o.vid, o.naimen)
                  from accounts_dep.oper o where o.id = ref::bigint);
    end if;
    return null;
end
$$;

-- Whom a log row is about, from the whole row, and the names its logged values
-- refer to. `refs` maps the table's referring columns to the kind of row they
-- name; `subject` says how the row itself is named: "worker:COLUMN" (the worker
-- that column names), "text:COLUMN" (the row's own value), "this-operation"
-- (an operation row, by its own product, type and kind) or "KIND:COLUMN" for
-- another kind of floor_name.
create or replace function accounts_dep.change_log_names(refs jsonb, subject text, whole_row jsonb,
                                              before_row jsonb, after_row jsonb,
                                              out subject_name text, out names jsonb)
language plpgsql stable set search_path = pg_catalog, pg_temp as $$
declare
    rule constant text := split_part(subject, ':', 1);
    ref_column constant text := split_part(subject, ':', 2);
begin
    if rule = 'text' then
        subject_name := btrim(whole_row->>ref_column);
    elsif rule = 'this-operation' then
        subject_name := accounts_dep.operation_name((whole_row->>'i_id')::numeric, (whole_row->>'vid')::integer,
                                                    (whole_row->>'naimen')::integer);
    elsif rule <> '' then
        subject_name := accounts_dep.floor_name(rule, whole_row->>ref_column);
    end if;
    -- A change of other columns (the usual change of a record) names nothing more.
    if refs is not null and (coalesce(before_row, '{}') || coalesce(after_row, '{}')) ?| array(select jsonb_object_keys(refs)) then
        select jsonb_object_agg(r.key, n.by_id) into names
          from jsonb_each_text(refs) r
          cross join lateral (
              select jsonb_object_agg(v.ref, accounts_dep.floor_name(r.value, v.ref)) as by_id
                from (select before_row->>r.key union select after_row->>r.key) v(ref)
               where v.ref is not null) n
         where n.by_id is not null;
    end if;
end
$$;

revoke all on function accounts_dep.operation_name(numeric, integer, integer) from public;
revoke all on function accounts_dep.floor_name(text, text) from public;
revoke all on function accounts_dep.change_log_names(jsonb, text, jsonb, jsonb, jsonb) from public;

-- The arguments: the worker column of the table (empty when none), the
-- subject rule and the referring columns of change_log_names. A row trigger:
-- for the one-row writes the windows make it costs a third of what a statement
-- trigger over transition tables does.
create or replace function accounts_dep.log_changes() returns trigger
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
    relation constant text := tg_table_schema || '.' || tg_table_name;
    worker constant text := nullif(tg_argv[0], '');
    subject constant text := coalesce(tg_argv[1], '');
    refs constant jsonb := tg_argv[2]::jsonb;
    before_row jsonb;
    after_row jsonb;
    changed_before jsonb;
    changed_after jsonb;
    named record;
begin
    if tg_op = 'TRUNCATE' then
        -- Emptying the table deletes every row: each is logged as deleted.
        execute format(
            'insert into accounts_dep.change_log'
            ' (table_name, row_id, worker_id, operation, old_values, subject, names)'
            ' select $1, (r->>''id'')::bigint, (r->>$2)::integer, ''DELETE'', r, n.subject_name, n.names'
            ' from (select to_jsonb(t) as r from %I.%I t) as removed,'
            ' accounts_dep.change_log_names($3, $4, r, r, null) n', tg_table_schema, tg_table_name)
        using relation, worker, refs, subject;
        return null;
    end if;
    if tg_op = 'INSERT' then
        changed_after := to_jsonb(new);
    elsif tg_op = 'DELETE' then
        changed_before := to_jsonb(old);
    else
        before_row := to_jsonb(old);
        after_row := to_jsonb(new);
        select jsonb_object_agg(key, before_row->key), jsonb_object_agg(key, value)
          into changed_before, changed_after
          from jsonb_each(after_row)
         where value is distinct from before_row->key;
        -- A statement that wrote a row's own values back changed nothing.
        if changed_after is null then
            return null;
        end if;
    end if;
    after_row := coalesce(after_row, changed_after, changed_before);
    named := accounts_dep.change_log_names(refs, subject, after_row, changed_before, changed_after);
    insert into accounts_dep.change_log
        (table_name, row_id, worker_id, former_worker_id, operation, old_values, new_values, subject, names)
    values (relation, (after_row->>'id')::bigint, (after_row->>worker)::integer,
            case when tg_op = 'UPDATE' then (changed_before->>worker)::integer end,
            tg_op, changed_before, changed_after, named.subject_name, named.names);
    return null;
end
$$;

revoke all on function accounts_dep.log_changes() from public;

-- Each table names its worker column, how its rows are named and the columns
-- that refer to other rows.
drop trigger if exists smena_log on accounts_dep.smena;
create trigger smena_log after insert or update or delete on accounts_dep.smena
    for each row execute function accounts_dep.log_changes(
        'w_id', 'worker:w_id', '{"w_id": "worker", "i_id": "product", "o_id": "operation"}');
drop trigger if exists smena_log_truncate on accounts_dep.smena;
create trigger smena_log_truncate before truncate on accounts_dep.smena
    for each statement execute function accounts_dep.log_changes(
        'w_id', 'worker:w_id', '{"w_id": "worker", "i_id": "product", "o_id": "operation"}');

-- The hours time sheet: the hours paid beside the pieces.
drop trigger if exists h_tabel_log on accounts_dep.h_tabel;
create trigger h_tabel_log after insert or update or delete on accounts_dep.h_tabel
    for each row execute function accounts_dep.log_changes('w_id', 'worker:w_id', '{"w_id": "worker"}');
drop trigger if exists h_tabel_log_truncate on accounts_dep.h_tabel;
create trigger h_tabel_log_truncate before truncate on accounts_dep.h_tabel
    for each statement execute function accounts_dep.log_changes('w_id', 'worker:w_id', '{"w_id": "worker"}');

drop trigger if exists oper_log on accounts_dep.oper;
create trigger oper_log after insert or update or delete on accounts_dep.oper
    for each row execute function accounts_dep.log_changes(
        '', 'this-operation', '{"vid": "type", "i_id": "product"}');
drop trigger if exists oper_log_truncate on accounts_dep.oper;
create trigger oper_log_truncate before truncate on accounts_dep.oper
    for each statement execute function accounts_dep.log_changes(
        '', 'this-operation', '{"vid": "type", "i_id": "product"}');

drop trigger if exists norm_log on accounts_dep.norm;
create trigger norm_log after insert or update or delete on accounts_dep.norm
    for each row execute function accounts_dep.log_changes('', 'operation:o_id', '{"o_id": "operation"}');
drop trigger if exists norm_log_truncate on accounts_dep.norm;
create trigger norm_log_truncate before truncate on accounts_dep.norm
    for each statement execute function accounts_dep.log_changes('', 'operation:o_id', '{"o_id": "operation"}');

drop trigger if exists vid_oper_log on accounts_dep.vid_oper;
create trigger vid_oper_log after insert or update or delete on accounts_dep.vid_oper
    for each row execute function accounts_dep.log_changes('', 'text:vid');
drop trigger if exists vid_oper_log_truncate on accounts_dep.vid_oper;
create trigger vid_oper_log_truncate before truncate on accounts_dep.vid_oper
    for each statement execute function accounts_dep.log_changes('', 'text:vid');

-- Products are goods: the product windows write them through the view
-- accounts_dep.izdel or the table itself, so the table is where both are seen.
drop trigger if exists gds_and_srv_log on cmn_gds_and_srv.gds_and_srv;
create trigger gds_and_srv_log after insert or update or delete on cmn_gds_and_srv.gds_and_srv
    for each row execute function accounts_dep.log_changes('', 'text:s_caption');
drop trigger if exists gds_and_srv_log_truncate on cmn_gds_and_srv.gds_and_srv;
create trigger gds_and_srv_log_truncate before truncate on cmn_gds_and_srv.gds_and_srv
    for each statement execute function accounts_dep.log_changes('', 'text:s_caption');

-- Workers are persons: the worker windows write them through the view
-- accounts_dep.person, other tools straight into the table, so the table is
-- where both are seen. Taking a worker off the list is a change of d_end.
drop trigger if exists person_log on cmn_contractor.person;
create trigger person_log after insert or update or delete on cmn_contractor.person
    for each row execute function accounts_dep.log_changes('id', 'text:s_caption');
drop trigger if exists person_log_truncate on cmn_contractor.person;
create trigger person_log_truncate before truncate on cmn_contractor.person
    for each statement execute function accounts_dep.log_changes('id', 'text:s_caption');

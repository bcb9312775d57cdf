-- Database roles of the floor: what each workstation's database user may do.
--
-- The access codes only choose which windows and buttons a client offers; anybody
-- who can log in to the database with psql or another tool can do whatever the
-- database user may do. These group roles give each kind of workstation the rights
-- its role needs and no more, so the server itself refuses what the role may not:
--
--   piecework_economist      reads everything; writes nothing (the version row only
--                            through its function)
--   piecework_foreman        adds production records (and so their time sheet day
--                            cells); changes no record, price, norm or worker
--   piecework_warehouse      sets the acceptance mark of records, nothing else
--   piecework_administrator  everything the client writes: workers, products,
--                            operation types, operations and their norms, records,
--                            the time sheet; closes and reopens months
--
-- Every role reads all the client shows and registers its build in the version
-- row (accounts_dep.ver) through accounts_dep.register_build, never by writing it. The change history, where the schema has one, is read by
-- the economist and the administrator only and written by nobody but its
-- triggers.
--
-- Run it as the owner of the schema (or a superuser), after db/schema.sql and again
-- after every change of the schema: it first takes back everything the four roles
-- hold on the client's tables, then grants anew, so a table added later is covered
-- (read by all, written by nobody) once it runs again. Running it twice changes
-- nothing. The roles belong to the whole server; the grants to one database, so
-- run it in each database the client uses.
--
-- A workstation's database user is a login role that is a member of one of these:
--   create role foreman_1 login password '...' in role piecework_foreman;
-- (see the README).

\set ON_ERROR_STOP on

do $$
declare
    name text;
begin
    foreach name in array array['piecework_economist', 'piecework_foreman',
                                'piecework_warehouse', 'piecework_administrator'] loop
        if not exists (select 1 from pg_roles where rolname = name) then
            execute format('create role %I nologin', name);
        end if;
    end loop;
end
$$;

-- The grants need the client's schemas; a database that has none yet (one that a
-- backup is about to be restored into) gets only the roles.
select to_regnamespace('accounts_dep') is not null as has_client_schema \gset
\if :has_client_schema

-- A clean slate on everything in the client's schemas, present and future.
revoke all on all tables in schema accounts_dep, cmn_contractor, cmn_gds_and_srv,
                                   hrms_staffpos, cmn_department, adm_role
    from piecework_economist, piecework_foreman, piecework_warehouse, piecework_administrator;
revoke all on all sequences in schema accounts_dep, cmn_contractor, cmn_gds_and_srv,
                                      hrms_staffpos, cmn_department, adm_role
    from piecework_economist, piecework_foreman, piecework_warehouse, piecework_administrator;

grant usage on schema accounts_dep, cmn_contractor, cmn_gds_and_srv, hrms_staffpos, cmn_department, adm_role
    to piecework_economist, piecework_foreman, piecework_warehouse, piecework_administrator;

-- Reading: every window and report of every role.
grant select on all tables in schema accounts_dep, cmn_contractor, cmn_gds_and_srv,
                                     hrms_staffpos, cmn_department, adm_role
    to piecework_economist, piecework_foreman, piecework_warehouse, piecework_administrator;

-- The version gate of every client: a newer build registers its stamp through the
-- owner's function, which alone writes and locks the version row; the roles read it.
-- (A schema from before the function, which the upgrade gives it, is left as it is.)
do $$
begin
    if to_regprocedure('accounts_dep.register_build(integer, integer)') is not null then
        grant execute on function accounts_dep.register_build(integer, integer)
            to piecework_economist, piecework_foreman, piecework_warehouse, piecework_administrator;
    end if;
end
$$;

-- The foreman adds records; saving a record writes its day cell of the time sheet.
grant insert on accounts_dep.smena to piecework_foreman;
grant insert, update on accounts_dep.h_tabel to piecework_foreman;

-- The warehouse accepts records: the mark alone.
grant update (ok) on accounts_dep.smena to piecework_warehouse;

-- The administrator keeps the reference data, the records and the time sheet. The
-- worker list is a view whose triggers write the persons as the administrator.
grant insert, update, delete on
    accounts_dep.person, cmn_contractor.person,
    cmn_gds_and_srv.gds_and_srv, accounts_dep.izdel,
    accounts_dep.vid_oper, accounts_dep.oper, accounts_dep.norm,
    accounts_dep.smena, accounts_dep.h_tabel
    to piecework_administrator;
grant usage on all sequences in schema accounts_dep, cmn_contractor, cmn_gds_and_srv
    to piecework_administrator, piecework_foreman;

-- The change history, where there is one: read by the economist and the
-- administrator, hidden from the others.
do $$
begin
    if to_regclass('accounts_dep.change_log') is not null then
        revoke select on accounts_dep.change_log from piecework_foreman, piecework_warehouse;
    end if;
end
$$;

-- Closing and reopening months, where the schema has them: the administrator's alone.
do $$
begin
    if to_regprocedure('accounts_dep.close_period(date)') is not null then
        revoke all on function accounts_dep.close_period(date), accounts_dep.reopen_period(date, text)
            from public, piecework_economist, piecework_foreman, piecework_warehouse;
        grant execute on function accounts_dep.close_period(date), accounts_dep.reopen_period(date, text)
            to piecework_administrator;
    end if;
end
$$;

\endif

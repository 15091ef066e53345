-- Row-level security and grants of every table of the application's schema, read from the catalog,
-- so that a table added later is held to the same rules without being named anywhere.
begin;
select plan(8);

\ir support/common.sql

-- The tables of the public schema that are the application's own (not an extension's).
create function tst.application_tables() returns table (name text, id oid) language sql stable as $$
  select c.relname::text, c.oid from pg_class c
  where c.relnamespace = 'public'::regnamespace and c.relkind in ('r', 'p')
    and not exists (select 1 from pg_depend d
                    where d.classid = 'pg_class'::regclass and d.objid = c.oid and d.deptype = 'e')
$$;

create function tst.tables_without_row_security() returns text[] language sql stable as $$
  select coalesce(array_agg(t.name order by t.name), '{}') from tst.application_tables() t
  join pg_class c on c.oid = t.id where not c.relrowsecurity
$$;

-- A table without a policy is closed to every request whatever its grants; one that a request role
-- can reach at all must say by a policy which rows it may see.
create function tst.reachable_tables_without_policy() returns text[] language sql stable as $$
  select coalesce(array_agg(t.name order by t.name), '{}') from tst.application_tables() t
  where (has_table_privilege('authenticated', t.id, 'select, insert, update, delete')
         or has_any_column_privilege('authenticated', t.id, 'select, insert, update'))
    and not exists (select 1 from pg_policy p where p.polrelid = t.id)
$$;

-- Any privilege of the anonymous role, its own or PUBLIC's, on a table or any of its columns.
create function tst.tables_granted_to_anon() returns text[] language sql stable as $$
  select coalesce(array_agg(t.name order by t.name), '{}') from tst.application_tables() t
  where has_table_privilege('anon', t.id, 'select, insert, update, delete, truncate, references, trigger')
     or has_any_column_privilege('anon', t.id, 'select, insert, update, references')
$$;

select is(array(select name from tst.application_tables() where name in ('payments', 'workspaces') order by 1),
  '{payments,workspaces}'::text[], 'the tables of the schema are found in the catalog');

select is(tst.tables_without_row_security(), '{}'::text[], 'every table has row-level security');
select is(tst.reachable_tables_without_policy(), '{}'::text[],
  'every table a signed-in request can reach has a policy');
select is(tst.tables_granted_to_anon(), '{}'::text[], 'no table is granted to the anonymous role');

-- A table added as a hosted project would get it (granted to the request roles, no rules) breaks
-- each rule, and the closing statements of the schema mend each.
create table public.added_later (id uuid primary key, workspace_id uuid not null);
select is(tst.tables_without_row_security() || tst.reachable_tables_without_policy() || tst.tables_granted_to_anon(),
  '{added_later,added_later,added_later}'::text[], 'a table added later is held to every rule');
alter table public.added_later enable row level security;
select is(tst.tables_without_row_security(), '{}'::text[], 'row-level security on');
create policy added_later_select on public.added_later for select to authenticated
  using (public.is_workspace_member(workspace_id));
select is(tst.reachable_tables_without_policy(), '{}'::text[], 'a policy for it');
revoke all on table public.added_later from public, anon, authenticated;
select is(tst.tables_granted_to_anon(), '{}'::text[], 'and closed to the anonymous role');

select * from finish();
rollback;

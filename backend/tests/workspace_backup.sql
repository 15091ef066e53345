-- generate_workspace_backup: owner only, every dataset of the workspace and nothing of another.
begin;
select plan(14);

\ir support/common.sql

insert into auth.users (id, email, encrypted_password) values
  ('00000000-0000-0000-0000-00000000000a', 'owner@example.com', 'secret-hash'),
  ('00000000-0000-0000-0000-00000000000b', 'staff@example.com', 'secret-hash'),
  ('00000000-0000-0000-0000-00000000000c', 'other@example.com', 'secret-hash');
insert into public.workspaces (id, name) values
  ('10000000-0000-0000-0000-000000000001', 'Backup Rentals'), ('10000000-0000-0000-0000-000000000002', 'Elsewhere');
insert into public.workspace_members (workspace_id, profile_id, role) values
  ('10000000-0000-0000-0000-000000000001', '00000000-0000-0000-0000-00000000000a', 'owner'),
  ('10000000-0000-0000-0000-000000000001', '00000000-0000-0000-0000-00000000000b', 'staff'),
  ('10000000-0000-0000-0000-000000000002', '00000000-0000-0000-0000-00000000000c', 'owner');
insert into public.properties (id, workspace_id, name, archived_at) values
  ('20000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', 'Lake View', null),
  ('20000000-0000-0000-0000-000000000002', '10000000-0000-0000-0000-000000000001', 'Old Mill', now()),
  ('20000000-0000-0000-0000-000000000003', '10000000-0000-0000-0000-000000000002', 'Not mine', null);
insert into public.units (id, workspace_id, property_id, label) values
  ('30000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', '20000000-0000-0000-0000-000000000001', 'A-1');
insert into public.tenants (id, workspace_id, full_name) values
  ('40000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', 'Asha');
insert into public.tenancies (id, workspace_id, unit_id, tenant_id, start_date, end_date, agreed_rent_minor_units, state) values
  ('50000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000001',
   '40000000-0000-0000-0000-000000000001', '2024-01-01', '2024-12-31', 1000000, 'ended');
insert into public.payments (id, workspace_id, tenancy_id, amount_minor_units, method, paid_at) values
  ('60000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', '50000000-0000-0000-0000-000000000001',
   5000, 'cash', '2024-05-05 00:00');

set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000a');
select set_config('tst.backup', public.generate_workspace_backup('10000000-0000-0000-0000-000000000001')::text, true);
reset role;
create temp table b as select current_setting('tst.backup')::json as j;

select is((select array_agg(k) from b, json_object_keys(j) k),
  array['row_counts', 'columns', 'datasets', 'schema_version', 'generated_at', 'generated_by', 'workspace_id'],
  'the envelope''s keys come in their order');
select ok((select (select array_agg(k) from json_object_keys(j -> 'row_counts') k)
                  = (select array_agg(k) from json_object_keys(j -> 'datasets') k)
              and (select array_agg(k) from json_object_keys(j -> 'columns') k)
                  = (select array_agg(k) from json_object_keys(j -> 'datasets') k) from b),
  'row counts, columns and datasets name the same datasets in the same order');
select ok((select bool_and((j -> 'row_counts' ->> k)::int = json_array_length(j -> 'datasets' -> k))
           from b, json_object_keys(j -> 'datasets') k), 'every row count is the number of rows sent');
select ok((select array['properties', 'units', 'tenants', 'tenancies', 'payments', 'payment_allocations',
                        'tenancy_settlements', 'tenancy_settlement_charges'] <@ array_agg(k)
           from b, json_object_keys(j -> 'datasets') k), 'the datasets the package relies on are present');
select is((select (j -> 'row_counts' ->> 'properties')::int from b), 2, 'archived properties are included');
select is((select j -> 'datasets' -> 'tenancies' -> 0 ->> 'state' from b), 'ended', 'ended tenancies are included');
select ok((select not (j::text like '%Not mine%') from b), 'nothing of another workspace is included');
select ok((select not (j::text like '%secret-hash%' or j::text like '%@example.com%') from b),
  'no account or sign-in data is included');
select is((select array(select json_array_elements_text(j -> 'columns' -> 'payments')) from b),
  (select array_agg(attname::text order by attnum) from pg_attribute
   where attrelid = 'public.payments'::regclass and attnum > 0 and not attisdropped),
  'columns are listed in table order');
select is((select j ->> 'generated_by' || '|' || (j ->> 'workspace_id') || '|' || (j ->> 'schema_version') from b),
  '00000000-0000-0000-0000-00000000000a|10000000-0000-0000-0000-000000000001|1', 'who generated it, for which workspace');

set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000b');
select matches(tst.err($$select public.generate_workspace_backup('10000000-0000-0000-0000-000000000001')$$),
  '^P0001: only the workspace owner', 'a staff member is refused');
select tst.sign_in('00000000-0000-0000-0000-00000000000c');
select matches(tst.err($$select public.generate_workspace_backup('10000000-0000-0000-0000-000000000001')$$),
  '^42501: ', 'a non-member is refused with 42501');
select set_config('request.jwt.claims', '{"role":"authenticated"}', true);
select matches(tst.err($$select public.generate_workspace_backup('10000000-0000-0000-0000-000000000001')$$),
  '^P0001: .*requires an authenticated user', 'a call without a user is refused');
reset role;
set local role anon;
select set_config('request.jwt.claims', '{"role":"anon"}', true);
select matches(tst.err($$select public.generate_workspace_backup('10000000-0000-0000-0000-000000000001')$$),
  '^P0001: .*requires an authenticated user', 'an anonymous call is told it needs a sign-in');
reset role;

select * from finish();
rollback;

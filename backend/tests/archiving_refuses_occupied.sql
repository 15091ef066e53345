-- Archiving refuses a unit with an active tenancy and a property with an occupied unit, whoever asks.
begin;
select plan(8);

\ir support/common.sql

create function tst.archive(tbl text, id uuid) returns text language sql as $$
  select tst.err(format('update public.%I set archived_at = now() where id = %L', tbl, id))
$$;

select tst.workspace_with_units('Archive Rentals', 3);
-- A second property with one unit, vacant.
insert into public.properties (id, workspace_id, name)
values ('20000000-0000-0000-0000-000000000002', '10000000-0000-0000-0000-000000000001', 'Hill Top');
insert into public.units (id, workspace_id, property_id, label)
values ('30000000-0000-0000-0000-000000000009', '10000000-0000-0000-0000-000000000001',
        '20000000-0000-0000-0000-000000000002', 'H1');
-- Unit 1 is let; unit 2 was let and is no more; unit 3 never was.
insert into public.tenancies (id, workspace_id, unit_id, tenant_id, start_date, agreed_rent_minor_units, state, end_date)
values ('50000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001',
        '30000000-0000-0000-0000-000000000001', '40000000-0000-0000-0000-000000000001', '2025-01-01', 1000000, 'active', null),
       ('50000000-0000-0000-0000-000000000002', '10000000-0000-0000-0000-000000000001',
        '30000000-0000-0000-0000-000000000002', '40000000-0000-0000-0000-000000000002', '2025-01-01', 1000000, 'ended',
        '2025-01-31');

set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000a');

select matches(tst.archive('units', '30000000-0000-0000-0000-000000000001'),
  '^23514: .*units_archive_active_tenancy', 'a unit with an active tenancy is not archived');
select is((select archived_at from public.units where id = '30000000-0000-0000-0000-000000000001'), null,
  'it stays in the lists');
select is(tst.archive('units', '30000000-0000-0000-0000-000000000002'), 'no error', 'a unit whose tenancy ended is archived');
select is(tst.archive('units', '30000000-0000-0000-0000-000000000003'), 'no error', 'a unit never let is archived');
select matches(tst.archive('properties', '20000000-0000-0000-0000-000000000001'),
  '^23514: .*properties_archive_occupied_units', 'a property with an occupied unit is not archived');
select is(tst.archive('properties', '20000000-0000-0000-0000-000000000002'), 'no error',
  'a property whose units are vacant is archived');
select is(tst.err($$update public.units set label = 'U1 renamed' where id = '30000000-0000-0000-0000-000000000001'$$),
  'no error', 'an occupied unit is still edited');

-- Once its tenancy has ended, it is archived.
update public.tenancies set state = 'ended', end_date = '2025-01-31' where id = '50000000-0000-0000-0000-000000000001';
select is(tst.archive('properties', '20000000-0000-0000-0000-000000000001'), 'no error',
  'the property is archived once no unit is let');

select * from finish();
rollback;

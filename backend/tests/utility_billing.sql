-- Utility bills: create_utility_charge, overlapping periods, and the automatic monthly bills.
begin;
select plan(19);

\ir support/common.sql

-- A bill of unit 1 (tenancy 1) over the given period, metered at 850 paise a unit.
create function tst.metered_bill(pstart date, pend date, prev numeric, cur numeric, total bigint,
                                 unit uuid default '30000000-0000-0000-0000-000000000001',
                                 tenancy uuid default '50000000-0000-0000-0000-000000000001') returns text
language sql as $$
  select tst.err(format('select public.create_utility_charge(%L, %L, %L, ''electricity'', ''metered'', %L, %L, %s, %s, 850, null, %s)',
    '10000000-0000-0000-0000-000000000001', unit, tenancy, pstart, pend, prev, cur, total))
$$;

create or replace function public.business_today() returns date language sql stable as $$ select date '2025-03-15' $$;

insert into auth.users (id, email, encrypted_password) values
  ('00000000-0000-0000-0000-00000000000a', 'owner@example.com', 'x'),
  ('00000000-0000-0000-0000-00000000000c', 'stranger@example.com', 'x');
insert into public.workspaces (id, name) values ('10000000-0000-0000-0000-000000000001', 'Utility Rentals');
insert into public.workspace_members (workspace_id, profile_id, role)
values ('10000000-0000-0000-0000-000000000001', '00000000-0000-0000-0000-00000000000a', 'owner');
insert into public.properties (id, workspace_id, name)
values ('20000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', 'Lake View');
insert into public.units (id, workspace_id, property_id, label)
select ('30000000-0000-0000-0000-00000000000' || n)::uuid, '10000000-0000-0000-0000-000000000001',
       '20000000-0000-0000-0000-000000000001', 'U' || n
from generate_series(1, 3) n;
insert into public.tenants (id, workspace_id, full_name)
values ('40000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', 'Asha'),
       ('40000000-0000-0000-0000-000000000002', '10000000-0000-0000-0000-000000000001', 'Bala');
insert into public.tenancies (id, workspace_id, unit_id, tenant_id, start_date, agreed_rent_minor_units) values
  ('50000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000001',
   '40000000-0000-0000-0000-000000000001', '2024-12-01', 1000000),
  ('50000000-0000-0000-0000-000000000002', '10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000002',
   '40000000-0000-0000-0000-000000000002', '2024-12-01', 1000000);
insert into public.utility_configs (workspace_id, unit_id, utility_type, billing_mode, meter_number, default_rate_minor_units,
                                    default_fixed_charge_minor_units, auto_bill_start_date) values
  ('10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000001', 'electricity', 'metered', 'MTR-77', 850, null, null),
  ('10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000001', 'water', 'fixed', null, null, 30000, '2025-01-15'),
  ('10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000003', 'water', 'fixed', null, null, 30000, '2025-01-01');

set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000a');

-- ---------------------------------------------------------------- create_utility_charge
select is(tst.metered_bill('2025-02-01', '2025-02-28', 1200.5, 1350, 127075), 'no error', 'a metered bill is created');
select ok((select status = 'unpaid' and charge_id is not null and meter_number_snapshot = 'MTR-77'
                  and previous_reading = 1200.5 and current_reading = 1350
           from public.utility_charges where period_start = '2025-02-01' and utility_type = 'electricity'),
  'the bill is unpaid, payable through its ledger charge and carries the meter number of the moment');
select matches(tst.metered_bill('2025-02-15', '2025-03-14', 1350, 1400, 42500), '^23505: ',
  'a bill over a period overlapping another bill is refused with 23505');
select matches(tst.metered_bill('2025-02-01', '2025-02-28', 1350, 1400, 42500), '^23505: ',
  'a second bill for the same period is refused with 23505');
select matches(tst.metered_bill('2025-03-01', '2025-03-31', 1350, 1400, 42501), '^23514: .*utility_charges_total_matches_inputs_chk',
  'a total that does not match the readings is refused');
select matches(tst.metered_bill('2025-03-01', '2025-03-31', 1350, 1400, 42500, gen_random_uuid()),
  '^P0001: unit .*not found', 'a bill of an unknown unit is refused');
select ok((select e like 'P0001: tenancy %not found%' and e not like '%unit%'
           from tst.metered_bill('2025-03-01', '2025-03-31', 1350, 1400, 42500,
                                 '30000000-0000-0000-0000-000000000001', gen_random_uuid()) e),
  'a bill of an unknown tenancy is refused without naming the unit');
select matches(tst.metered_bill('2025-03-01', '2025-03-31', 1350, 1400, 42500,
                                '30000000-0000-0000-0000-000000000001', '50000000-0000-0000-0000-000000000002'),
  '^23503: ', 'a bill whose tenancy is another unit''s is refused with 23503');
select is(tst.err($$select public.create_utility_charge('10000000-0000-0000-0000-000000000001',
    '30000000-0000-0000-0000-000000000003', null, 'water', 'fixed', '2025-02-01', '2025-02-28', null, null, null, 20000, 20000)$$),
  'no error', 'a vacant unit is billed without a tenancy');
select ok((select status is null and charge_id is null from public.utility_charges
           where unit_id = '30000000-0000-0000-0000-000000000003'), 'a bill without a tenancy has no status and no ledger charge');
select matches(tst.err(format($$select public.record_payment_with_allocations('10000000-0000-0000-0000-000000000001',
    '50000000-0000-0000-0000-000000000001', 100, 'cash', '2025-03-15T09:00:00.000', null,
    '[{"charge_type":"utility","charge_ref_id":"%s","amount_minor_units":100}]')$$,
    (select id from public.utility_charges where unit_id = '30000000-0000-0000-0000-000000000003'))),
  '^P0001: .*not payable', 'a bill without a tenancy cannot be paid');
select is(tst.err(format($$select public.record_payment_with_allocations('10000000-0000-0000-0000-000000000001',
    '50000000-0000-0000-0000-000000000001', 127075, 'cash', '2025-03-15T09:00:00.000', null,
    '[{"charge_type":"utility","charge_ref_id":"%s","amount_minor_units":127075}]')$$,
    (select id from public.utility_charges where period_start = '2025-02-01' and utility_type = 'electricity'))),
  'no error', 'a bill with a tenancy is paid');
select is((select status from public.utility_charges where period_start = '2025-02-01' and utility_type = 'electricity'), 'paid',
  'a fully paid bill becomes paid');

-- ---------------------------------------------------------------- automatic bills
create temp table gen1 on commit drop as
  select * from public.generate_due_utility_charges('10000000-0000-0000-0000-000000000001');
select is((select array_agg(tenancy_id::text || ':' || charges_created) from gen1),
  array['50000000-0000-0000-0000-000000000001:3'], 'one row per active tenancy with a self-billing configuration');
select is((select string_agg(period_start || '..' || period_end, ', ' order by period_start) from public.utility_charges
           where unit_id = '30000000-0000-0000-0000-000000000001' and utility_type = 'water'),
  '2025-01-15..2025-01-31, 2025-02-01..2025-02-28, 2025-03-01..2025-03-31',
  'monthly periods from the automatic-billing start up to the current month');
select ok((select bool_and(billing_mode = 'fixed' and total_amount_minor_units = 30000 and fixed_charge_minor_units = 30000
                           and status = 'unpaid' and charge_id is not null
                           and tenancy_id = '50000000-0000-0000-0000-000000000001')
           from public.utility_charges where unit_id = '30000000-0000-0000-0000-000000000001' and utility_type = 'water'),
  'each automatic bill is the fixed charge, unpaid and payable by the tenancy');
select is((select count(*)::int from public.utility_charges where unit_id = '30000000-0000-0000-0000-000000000003'), 1,
  'a vacant unit is not billed automatically');
select is((select sum(charges_created)::int from public.generate_due_utility_charges('10000000-0000-0000-0000-000000000001')), 0,
  'a second run bills nothing');

select tst.sign_in('00000000-0000-0000-0000-00000000000c');
select matches(tst.metered_bill('2025-03-01', '2025-03-31', 1350, 1400, 42500), '^42501: ', 'a non-member cannot bill');
reset role;

select * from finish();
rollback;

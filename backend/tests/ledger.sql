-- Rules of the ledger functions: rent generation, late fees, waivers, payments and receipts.
begin;
select plan(47);

\ir support/common.sql

create function tst.dues(tenancy uuid) returns text language sql as $$
  select string_agg(due_date::text, ',' order by due_date) from public.rent_charges where tenancy_id = tenancy
$$;

-- The business day is fixed for this test.
create or replace function public.business_today() returns date language sql stable as $$ select date '2025-03-15' $$;

insert into auth.users (id, email, encrypted_password) values
  ('00000000-0000-0000-0000-00000000000a', 'owner@example.com', 'x'),
  ('00000000-0000-0000-0000-00000000000c', 'stranger@example.com', 'x');
insert into public.workspaces (id, name) values ('10000000-0000-0000-0000-000000000001', 'Ledger Rentals');
insert into public.workspace_members (workspace_id, profile_id, role)
values ('10000000-0000-0000-0000-000000000001', '00000000-0000-0000-0000-00000000000a', 'owner');
insert into public.properties (id, workspace_id, name)
values ('20000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', 'Lake View');
insert into public.units (id, workspace_id, property_id, label)
select ('30000000-0000-0000-0000-00000000000' || n)::uuid, '10000000-0000-0000-0000-000000000001',
       '20000000-0000-0000-0000-000000000001', 'U' || n
from generate_series(1, 5) n;
insert into public.tenants (id, workspace_id, full_name)
select ('40000000-0000-0000-0000-00000000000' || n)::uuid, '10000000-0000-0000-0000-000000000001', 'Tenant ' || n
from generate_series(1, 5) n;
-- 1: started three months ago, due on the start day; 2: due day 31; 3: due day 5 with a charge added by
-- hand this month; 4: ended; 5: a rent the ledger refuses.
insert into public.tenancies (id, workspace_id, unit_id, tenant_id, start_date, end_date, agreed_rent_minor_units,
                              due_day, state) values
  ('50000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000001',
   '40000000-0000-0000-0000-000000000001', '2024-12-20', null, 1000000, null, 'active'),
  ('50000000-0000-0000-0000-000000000002', '10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000002',
   '40000000-0000-0000-0000-000000000002', '2025-01-31', null, 1000020, 31, 'active'),
  ('50000000-0000-0000-0000-000000000003', '10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000003',
   '40000000-0000-0000-0000-000000000003', '2025-02-10', null, 1000000, 5, 'active'),
  ('50000000-0000-0000-0000-000000000004', '10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000004',
   '40000000-0000-0000-0000-000000000004', '2024-06-01', '2024-12-31', 800000, null, 'ended'),
  ('50000000-0000-0000-0000-000000000005', '10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000005',
   '40000000-0000-0000-0000-000000000005', '2025-01-01', null, 0, null, 'active');

-- ---------------------------------------------------------------- charges
set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000a');
select is((select status from public.create_rent_charge('10000000-0000-0000-0000-000000000001',
  '50000000-0000-0000-0000-000000000003', '2025-03-01', 1000000)), 'pending', 'create_rent_charge books a pending charge');
reset role;
select ok((select c.charge_type = 'rent' and c.amount_minor_units = r.amount_minor_units
           from public.rent_charges r join public.charges c on c.id = r.charge_id
           where r.tenancy_id = '50000000-0000-0000-0000-000000000003'), 'the rent charge carries its ledger charge');
set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000a');
select matches(tst.err($$select public.create_rent_charge('10000000-0000-0000-0000-000000000001',
  '50000000-0000-0000-0000-000000000003', '2025-03-01', 0)$$), '^P0001: amount_minor_units must be',
  'a rent charge of 0 is refused');
select matches(tst.err($$select public.create_rent_charge('10000000-0000-0000-0000-000000000001',
  gen_random_uuid(), '2025-03-01', 100)$$), '^P0001: .*not found in workspace', 'a rent charge of an unknown tenancy is refused');
select is(tst.err($$select public.create_other_charge('10000000-0000-0000-0000-000000000001',
  '50000000-0000-0000-0000-000000000001', ' Key replacement ', 5000, '2025-03-02')$$), 'no error',
  'create_other_charge books a charge');
reset role;
select ok((select o.status = 'unpaid' and o.description = 'Key replacement' and c.charge_type = 'other'
           from public.other_charges o join public.charges c on c.id = o.charge_id),
  'the other charge is unpaid, trimmed and carries its ledger charge');
set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000a');
select matches(tst.err($$select public.create_other_charge('10000000-0000-0000-0000-000000000001',
  '50000000-0000-0000-0000-000000000001', '  ', 5000, '2025-03-02')$$), '^P0001: a description is required',
  'an other charge without a description is refused');
select matches(tst.err($$select public.create_other_charge('10000000-0000-0000-0000-000000000001',
  '50000000-0000-0000-0000-000000000001', 'Key', -1, '2025-03-02')$$), '^P0001: amount_minor_units must be',
  'a negative other charge is refused');
select matches(tst.err($$select public.create_other_charge('10000000-0000-0000-0000-000000000001',
  gen_random_uuid(), 'Key', 100, '2025-03-02')$$), '^P0001: tenancy .*not found', 'an other charge of an unknown tenancy is refused');

-- ---------------------------------------------------------------- rent generation
create temp table run1 on commit drop as
  select * from public.generate_due_rent_charges('10000000-0000-0000-0000-000000000001');
select is((select count(*)::int from run1), 4, 'one row per active tenancy');
select is((select charges_created from run1 where tenancy_id = '50000000-0000-0000-0000-000000000001'), 3,
  'a tenancy started three months ago gets three charges');
select is(tst.dues('50000000-0000-0000-0000-000000000001'), '2024-12-20,2025-01-20,2025-02-20',
  'due on the start date''s day, up to the business today');
select is(tst.dues('50000000-0000-0000-0000-000000000002'), '2025-01-31,2025-02-28',
  'a due day of 31 falls on the last day of February');
select is((select charges_created from run1 where tenancy_id = '50000000-0000-0000-0000-000000000003'), 0,
  'a month charged by hand is not charged again');
select ok((select not succeeded and error_message is not null and charges_created = 0 from run1
           where tenancy_id = '50000000-0000-0000-0000-000000000005'), 'a failing tenancy is reported in its row');
select ok((select bool_and(succeeded) from run1 where tenancy_id <> '50000000-0000-0000-0000-000000000005'),
  'the other tenancies still succeed');
reset role;
select ok((select bool_and(c.id is not null and c.charge_type = 'rent' and r.status = 'pending')
           from public.rent_charges r left join public.charges c on c.id = r.charge_id),
  'every generated charge is pending and carries a ledger charge');
create function tst.writes() returns bigint language sql as $$
  select sum(n_tup_ins + n_tup_upd + n_tup_del)::bigint from pg_stat_xact_user_tables where schemaname = 'public'
$$;
set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000a');
select set_config('tst.writes', tst.writes()::text, true);
select is((select sum(charges_created)::int from public.generate_due_rent_charges('10000000-0000-0000-0000-000000000001')),
  0, 'a second run creates nothing');
select is(tst.writes(), current_setting('tst.writes')::bigint, 'a second run writes nothing');

-- ---------------------------------------------------------------- late fees
reset role;
insert into public.late_fee_rules (workspace_id, tenancy_id, fee_type, fee_value, grace_period_days, cap_minor_units) values
  ('10000000-0000-0000-0000-000000000001', '50000000-0000-0000-0000-000000000001', 'flat', 50000, 5, null),
  ('10000000-0000-0000-0000-000000000001', '50000000-0000-0000-0000-000000000002', 'percentage', 250, 15, null),
  ('10000000-0000-0000-0000-000000000001', '50000000-0000-0000-0000-000000000003', 'daily_interest', 100, 0, 100000);
set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000a');
create temp table fees1 on commit drop as select * from public.generate_late_fees('10000000-0000-0000-0000-000000000001');
select is((select count(*)::int from fees1), 3, 'one row per active tenancy with a late-fee rule');
select is((select fees_created from fees1 where tenancy_id = '50000000-0000-0000-0000-000000000001'), 3,
  'a flat fee for every rent charge past its grace period');
select is((select array_agg(amount_minor_units) from public.late_fee_charges
           where tenancy_id = '50000000-0000-0000-0000-000000000001'), array[50000, 50000, 50000]::bigint[],
  'a flat fee is its value in paise');
select is((select array_agg(r.due_date::text) from public.late_fee_charges f join public.rent_charges r on r.id = f.source_rent_charge_id
           where f.tenancy_id = '50000000-0000-0000-0000-000000000002'), array['2025-01-31'],
  'no fee while the grace period runs (due date plus grace equal to today is not late)');
select is((select amount_minor_units from public.late_fee_charges where tenancy_id = '50000000-0000-0000-0000-000000000002'),
  25001::bigint, 'a percentage fee of 2.5 per cent rounds the half paisa away from zero');
select is((select amount_minor_units from public.late_fee_charges where tenancy_id = '50000000-0000-0000-0000-000000000003'),
  100000::bigint, 'daily interest is capped');
reset role;
select ok((select bool_and(f.status = 'unpaid' and c.charge_type = 'late_fee' and c.amount_minor_units = f.amount_minor_units)
           from public.late_fee_charges f join public.charges c on c.id = f.charge_id), 'every fee is unpaid with its ledger charge');
set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000a');
select set_config('tst.writes', tst.writes()::text, true);
select is((select sum(fees_created)::int from public.generate_late_fees('10000000-0000-0000-0000-000000000001')), 0,
  'a second late-fee run creates nothing');
select is(tst.writes(), current_setting('tst.writes')::bigint, 'a second late-fee run writes nothing');

-- waivers
select set_config('tst.fee', (select f.id::text from public.late_fee_charges f join public.rent_charges r
                               on r.id = f.source_rent_charge_id where r.due_date = '2024-12-20'), true);
select matches(tst.err(format($$select public.waive_late_fee_charge('10000000-0000-0000-0000-000000000001', %L, 'waived', ' ')$$,
  current_setting('tst.fee'))), '^P0001: a reason is required', 'a waiver needs a reason');
select is((select reason from public.waive_late_fee_charge('10000000-0000-0000-0000-000000000001',
  current_setting('tst.fee')::uuid, 'waived', ' First month ')), 'First month', 'a fee is waived with its reason');
select matches(tst.err(format($$select public.waive_late_fee_charge('10000000-0000-0000-0000-000000000001', %L, 'waived', 'again')$$,
  current_setting('tst.fee'))), '^P0001: .*already been adjusted', 'a fee is waived only once');
select is((select sum(fees_created)::int from public.generate_late_fees('10000000-0000-0000-0000-000000000001')), 0,
  'a waived fee is not created again');
select is((select count(*)::int from public.late_fee_charges where tenancy_id = '50000000-0000-0000-0000-000000000001'), 3,
  'the waived fee keeps its row and no new one appears');

-- ---------------------------------------------------------------- payments
select set_config('tst.rent_dec', (select id::text from public.rent_charges where due_date = '2024-12-20'), true);
select set_config('tst.rent_jan', (select id::text from public.rent_charges where due_date = '2025-01-20'), true);
select set_config('tst.other', (select id::text from public.other_charges), true);
create temp table pay1 on commit drop as
  select * from public.record_payment_with_allocations('10000000-0000-0000-0000-000000000001',
    '50000000-0000-0000-0000-000000000001', 410000, 'upi', '2025-03-14T18:30:05.123', 'March part payment',
    jsonb_build_array(
      jsonb_build_object('charge_type', 'rent', 'charge_ref_id', current_setting('tst.rent_dec'), 'amount_minor_units', 400000),
      jsonb_build_object('charge_type', 'other', 'charge_ref_id', current_setting('tst.other'), 'amount_minor_units', 5000)));
select is((select paid_at::text from pay1), '2025-03-14 18:30:05.123', 'the paid-at wall-clock time is kept as sent');
select is((select status from public.rent_charges where id = current_setting('tst.rent_dec')::uuid), 'partial',
  'a part-paid rent charge becomes partial');
select is((select status from public.other_charges where id = current_setting('tst.other')::uuid), 'paid',
  'a fully paid other charge becomes paid');
select ok((select count(*) = 2 and count(*) filter (where a.rent_charge_id = current_setting('tst.rent_dec')::uuid
                                                      and a.charge_id is null) = 1
                  and count(*) filter (where a.charge_id = o.charge_id and a.rent_charge_id is null) = 1
           from public.payment_allocations a cross join public.other_charges o where a.payment_id = (select id from pay1)),
  'rent is allocated by the rent charge, the other charge by its ledger charge');
select is((select receipt_number || '|' || tenant_name || '|' || property_name || '|' || unit_label || '|' || workspace_name
           from public.payment_receipt_snapshots where payment_id = (select id from pay1)),
  'RCT-000001|Tenant 1|Lake View|U1|Ledger Rentals', 'one receipt snapshot with the names of the moment');
select matches(tst.err(format($$select public.record_payment_with_allocations('10000000-0000-0000-0000-000000000001',
    '50000000-0000-0000-0000-000000000001', 700000, 'cash', '2025-03-15T09:00:00.000', null,
    '[{"charge_type":"rent","charge_ref_id":"%s","amount_minor_units":600001}]')$$, current_setting('tst.rent_dec'))),
  '^P0001: .*exceed rent charge amount', 'an allocation above what the rent charge still owes is refused');
select matches(tst.err(format($$select public.record_payment_with_allocations('10000000-0000-0000-0000-000000000001',
    '50000000-0000-0000-0000-000000000001', 500000, 'cash', '2025-03-15T09:00:00.000', null,
    '[{"charge_type":"rent","charge_ref_id":"%s","amount_minor_units":300000},
      {"charge_type":"rent","charge_ref_id":"%s","amount_minor_units":300000}]')$$,
    current_setting('tst.rent_dec'), current_setting('tst.rent_jan'))),
  '^P0001: .*exceed payment amount', 'allocations above the payment are refused');
select is((select count(*)::int from public.payments), 1, 'a refused payment books nothing');
select matches(tst.err(format($$select public.record_payment_with_allocations('10000000-0000-0000-0000-000000000001',
    '50000000-0000-0000-0000-000000000001', 50000, 'cash', '2025-03-15T09:00:00.000', null,
    '[{"charge_type":"late_fee","charge_ref_id":"%s","amount_minor_units":50000}]')$$, current_setting('tst.fee'))),
  'waived, reversed, or corrected and can no longer be paid', 'a waived fee cannot be paid');
select matches(tst.err(format($$select public.record_payment_with_allocations('10000000-0000-0000-0000-000000000001',
    '50000000-0000-0000-0000-000000000002', 1000, 'cash', '2025-03-15T09:00:00.000', null,
    '[{"charge_type":"rent","charge_ref_id":"%s","amount_minor_units":1000}]')$$, current_setting('tst.rent_jan'))),
  '^P0001: .*different tenancy than this payment', 'a charge of another tenancy is refused');
select set_config('tst.pay2', (select id::text from public.record_payment_with_allocations('10000000-0000-0000-0000-000000000001',
  '50000000-0000-0000-0000-000000000001', 600000, 'bank', '2025-03-15T09:00:00.000', null,
  jsonb_build_array(jsonb_build_object('charge_type', 'rent', 'charge_ref_id', current_setting('tst.rent_dec'),
                                       'amount_minor_units', 600000)))), true);
select is((select r.status || '|' || s.receipt_number from public.payment_receipt_snapshots s
           join public.rent_charges r on r.id = current_setting('tst.rent_dec')::uuid
           where s.payment_id = current_setting('tst.pay2')::uuid),
  'paid|RCT-000002', 'paying the rest makes the charge paid, with the next receipt number');
select is(tst.err($$select public.record_payment_with_allocations('10000000-0000-0000-0000-000000000001',
    '50000000-0000-0000-0000-000000000004', 1000, 'cash', '2025-03-15T09:00:00.000', null, '[]')$$), 'no error',
  'a payment on an ended tenancy is recorded');
select matches(tst.err($$select public.record_payment_with_allocations('10000000-0000-0000-0000-000000000001',
    '50000000-0000-0000-0000-000000000001', 0, 'cash', '2025-03-15T09:00:00.000', null, '[]')$$),
  '^P0001: amount_minor_units must be', 'a payment of 0 is refused');

-- ---------------------------------------------------------------- non-members
select tst.sign_in('00000000-0000-0000-0000-00000000000c');
select ok((select bool_and(e like '42501:%') from unnest(array[
    tst.err($$select public.generate_due_rent_charges('10000000-0000-0000-0000-000000000001')$$),
    tst.err($$select public.generate_late_fees('10000000-0000-0000-0000-000000000001')$$),
    tst.err($$select public.create_rent_charge('10000000-0000-0000-0000-000000000001',
      '50000000-0000-0000-0000-000000000001', '2025-03-01', 100)$$),
    tst.err($$select public.create_other_charge('10000000-0000-0000-0000-000000000001',
      '50000000-0000-0000-0000-000000000001', 'x', 100, '2025-03-01')$$),
    tst.err(format($$select public.waive_late_fee_charge('10000000-0000-0000-0000-000000000001', %L, 'waived', 'x')$$,
      current_setting('tst.fee'))),
    tst.err($$select public.record_payment_with_allocations('10000000-0000-0000-0000-000000000001',
      '50000000-0000-0000-0000-000000000001', 100, 'cash', '2025-03-15T09:00:00.000', null, '[]')$$)]) e),
  'a non-member is refused by every ledger function with 42501');
reset role;

select * from finish();
rollback;

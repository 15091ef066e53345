-- Move-out settlement: preview, booking, statement and tenant-credit refunds.
begin;
select plan(45);

\ir support/common.sql

-- The refusal of a settlement of tenancy 1 on 15 March with the given deposit allocations.
create function tst.settle_1(allocations jsonb, move_out date default '2025-03-15') returns text language sql as $$
  select tst.err(format('select public.settle_tenancy_move_out(%L, %L, %L, ''[]'', %L)',
    '10000000-0000-0000-0000-000000000001', '50000000-0000-0000-0000-000000000001', move_out, allocations))
$$;
create function tst.ledger_of_rent(tenancy uuid, due date) returns text language sql as $$
  select charge_id::text from public.rent_charges where tenancy_id = tenancy and due_date = due
$$;

create or replace function public.business_today() returns date language sql stable as $$ select date '2025-03-15' $$;
-- Somewhere east of the landlord it is already 16 March.
create or replace function public.latest_calendar_date() returns date language sql stable as $$ select date '2025-03-16' $$;

insert into auth.users (id, email, encrypted_password) values
  ('00000000-0000-0000-0000-00000000000a', 'owner@example.com', 'x'),
  ('00000000-0000-0000-0000-00000000000c', 'stranger@example.com', 'x');
insert into public.workspaces (id, name) values ('10000000-0000-0000-0000-000000000001', 'Settle Rentals');
insert into public.workspace_members (workspace_id, profile_id, role)
values ('10000000-0000-0000-0000-000000000001', '00000000-0000-0000-0000-00000000000a', 'owner');
insert into public.properties (id, workspace_id, name)
values ('20000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', 'Lake View');
insert into public.units (id, workspace_id, property_id, label)
select ('30000000-0000-0000-0000-00000000000' || n)::uuid, '10000000-0000-0000-0000-000000000001',
       '20000000-0000-0000-0000-000000000001', 'U' || n from generate_series(1, 3) n;
insert into public.tenants (id, workspace_id, full_name)
select ('40000000-0000-0000-0000-00000000000' || n)::uuid, '10000000-0000-0000-0000-000000000001', 'Tenant ' || n
from generate_series(1, 3) n;
-- 1: rent of 31,000 rupees from 1 January, January and March paid; 2: due on the 10th, nothing paid;
-- 3: moved in on 5 March, first rent due on the 20th: only its first part-period is charged.
insert into public.tenancies (id, workspace_id, unit_id, tenant_id, start_date, agreed_rent_minor_units, due_day) values
  ('50000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000001',
   '40000000-0000-0000-0000-000000000001', '2025-01-01', 3100000, null),
  ('50000000-0000-0000-0000-000000000002', '10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000002',
   '40000000-0000-0000-0000-000000000002', '2025-02-10', 2800000, 10),
  ('50000000-0000-0000-0000-000000000003', '10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000003',
   '40000000-0000-0000-0000-000000000003', '2025-03-05', 3100000, 20);
insert into public.security_deposits (id, workspace_id, unit_id, tenancy_id, agreed_amount_minor_units) values
  ('60000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000001',
   '50000000-0000-0000-0000-000000000001', 2000000),
  ('60000000-0000-0000-0000-000000000002', '10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000002',
   '50000000-0000-0000-0000-000000000002', 1000000);
insert into public.security_deposit_transactions (workspace_id, security_deposit_id, transaction_type, amount_minor_units,
                                                  transaction_date) values
  ('10000000-0000-0000-0000-000000000001', '60000000-0000-0000-0000-000000000001', 'received', 2000000, '2025-01-01'),
  ('10000000-0000-0000-0000-000000000001', '60000000-0000-0000-0000-000000000002', 'received', 1000000, '2025-02-10');

set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000a');
select count(*) from public.generate_due_rent_charges('10000000-0000-0000-0000-000000000001');
select count(*) from public.record_payment_with_allocations('10000000-0000-0000-0000-000000000001',
  '50000000-0000-0000-0000-000000000001', 6200000, 'bank', '2025-03-02T10:00:00.000', null,
  (select jsonb_agg(jsonb_build_object('charge_type', 'rent', 'charge_ref_id', id, 'amount_minor_units', amount_minor_units))
   from public.rent_charges where tenancy_id = '50000000-0000-0000-0000-000000000001' and due_date in ('2025-01-01', '2025-03-01')));
select set_config('tst.other', (select charge_id::text from public.create_other_charge('10000000-0000-0000-0000-000000000001',
  '50000000-0000-0000-0000-000000000001', 'Painting', 50000, '2025-03-10')), true);

-- ---------------------------------------------------------------- preview
select is((select to_jsonb(p) - 'current_cycle_rent_charge_ids' - 'later_rent_charge_ids'
           from public.preview_tenancy_settlement('10000000-0000-0000-0000-000000000001',
            '50000000-0000-0000-0000-000000000001', '2025-03-15') p),
  '{"prorated_current_cycle_liability": 1500000, "current_cycle_due_date": "2025-03-01", "tenancy_start_date": "2025-01-01",
    "current_cycle_already_charged": 3100000, "current_cycle_remaining": 0, "other_rent_outstanding": 3100000,
    "utility_outstanding": 0, "late_fee_outstanding": 0, "other_charges_outstanding": 50000, "deposit_balance": 2000000,
    "fast_path_eligible": false, "proration_overpayment_minor_units": 1600000, "unallocated_payments_minor_units": 0}'::jsonb,
  'the preview prorates the current cycle by days (15 of 31) and sums what is still owed and what was paid beyond it');
select is((select count(*)::int from public.preview_tenancy_settlement('10000000-0000-0000-0000-000000000001',
            '50000000-0000-0000-0000-000000000002', '2025-03-15')), 1, 'the preview is one row');
select is((select prorated_current_cycle_liability || '|' || current_cycle_due_date || '|' || current_cycle_remaining
           from public.preview_tenancy_settlement('10000000-0000-0000-0000-000000000001',
            '50000000-0000-0000-0000-000000000002', '2025-03-15')), '541935|2025-03-10|541935',
  'a cycle from the 10th: 6 of 31 days, halves rounded away from zero');
select is((select prorated_current_cycle_liability || '|' || current_cycle_due_date || '|' || current_cycle_already_charged
           from public.preview_tenancy_settlement('10000000-0000-0000-0000-000000000001',
            '50000000-0000-0000-0000-000000000003', '2025-03-10')), '664286|2025-03-05|1660714',
  'a first cycle starts on the start date and is prorated over its scheduled length');
select is(tst.err($$select public.preview_tenancy_settlement('10000000-0000-0000-0000-000000000001',
  '50000000-0000-0000-0000-000000000001', '2025-03-16')$$), 'no error',
  'a move-out on a day that is today somewhere, though after the business day, is previewed');
select matches(tst.err($$select public.preview_tenancy_settlement('10000000-0000-0000-0000-000000000001',
  '50000000-0000-0000-0000-000000000001', '2025-03-17')$$), '^P0001: .*is in the future',
  'a move-out after today everywhere is refused');
select matches(tst.err($$select public.preview_tenancy_settlement('10000000-0000-0000-0000-000000000001',
  '50000000-0000-0000-0000-000000000001', '2024-12-31')$$), '^P0001: .*before this tenancy', 'a move-out before the start is refused');
select matches(tst.err($$select public.preview_tenancy_settlement('10000000-0000-0000-0000-000000000001',
  gen_random_uuid(), '2025-03-15')$$), '^P0001: .*not found', 'an unknown tenancy is not found');

-- ---------------------------------------------------------------- refusals of the settlement
select matches(tst.settle_1(jsonb_build_array(jsonb_build_object('is_current_cycle', false,
    'charge_id', tst.ledger_of_rent('50000000-0000-0000-0000-000000000001', '2025-02-01'), 'amount_minor_units', 2000001))),
  '^P0001: .*exceeds available deposit balance', 'more than the deposit is refused');
select matches(tst.settle_1('[{"is_current_cycle": false, "charge_id": null, "amount_minor_units": -1}]'),
  '^P0001: .*must not be negative', 'a negative line is refused');
select matches(tst.settle_1(jsonb_build_array(
    jsonb_build_object('is_current_cycle', false, 'charge_id', current_setting('tst.other'), 'amount_minor_units', 100),
    jsonb_build_object('is_current_cycle', false, 'charge_id', current_setting('tst.other'), 'amount_minor_units', 100))),
  '^P0001: duplicate deposit allocation', 'a charge named twice is refused');
select matches(tst.settle_1('[{"is_current_cycle": true, "charge_id": null, "amount_minor_units": 100}]'),
  '^P0001: .*no current-cycle rent liability', 'a current-cycle line when the period is paid is refused');
select matches(tst.settle_1(jsonb_build_array(jsonb_build_object('is_current_cycle', false,
    'charge_id', tst.ledger_of_rent('50000000-0000-0000-0000-000000000002', '2025-02-10'), 'amount_minor_units', 100))),
  '^P0001: .*does not belong to this tenancy', 'a charge of another tenancy is refused');
select matches(tst.settle_1(jsonb_build_array(jsonb_build_object('is_current_cycle', false,
    'charge_id', current_setting('tst.other'), 'amount_minor_units', 50001))),
  '^P0001: .*exceeds the real outstanding', 'more than a charge still owes is refused');
select matches(tst.settle_1(jsonb_build_array(jsonb_build_object('is_current_cycle', false,
    'charge_id', tst.ledger_of_rent('50000000-0000-0000-0000-000000000001', '2025-03-01'), 'amount_minor_units', 100))),
  '^P0001: .*via is_current_cycle', 'the current cycle''s own charge is refused as a charge line');
select matches(tst.err(format($$select public.settle_tenancy_move_out('10000000-0000-0000-0000-000000000001',
  '50000000-0000-0000-0000-000000000002', '2025-03-15', '[]', %L)$$,
  '[{"is_current_cycle": true, "charge_id": null, "amount_minor_units": 541936}]')),
  '^P0001: .*exceeds current-cycle rent', 'more than the current cycle''s remaining rent is refused');
select is((select state from public.tenancies where id = '50000000-0000-0000-0000-000000000001'), 'active',
  'a refused settlement changes nothing');

-- ---------------------------------------------------------------- tenancy 1: the period was paid in advance
create temp table s1 on commit drop as
  select * from public.settle_tenancy_move_out('10000000-0000-0000-0000-000000000001', '50000000-0000-0000-0000-000000000001',
    '2025-03-15', '[]', jsonb_build_array(
      jsonb_build_object('is_current_cycle', false,
        'charge_id', tst.ledger_of_rent('50000000-0000-0000-0000-000000000001', '2025-02-01'), 'amount_minor_units', 1950000),
      jsonb_build_object('is_current_cycle', false, 'charge_id', current_setting('tst.other'), 'amount_minor_units', 50000)));
select is((select jsonb_build_array(final_rent_minor_units, final_utility_minor_units, final_late_fee_minor_units,
                                    final_other_minor_units, deposit_applied_minor_units, deposit_refunded_minor_units,
                                    tenant_credit_issued_minor_units, net_position_minor_units) from s1),
  '[3100000, 0, 0, 50000, 2000000, 0, 1600000, -450000]'::jsonb,
  'the settlement''s totals: deposit applied, rent paid beyond 15 March credited');
select ok((select state = 'ended' and end_date = '2025-03-15' from public.tenancies where id = '50000000-0000-0000-0000-000000000001'),
  'the tenancy is ended on the move-out date');
select is((select status from public.rent_charges where tenancy_id = '50000000-0000-0000-0000-000000000001' and due_date = '2025-02-01'),
  'partial', 'the deposit part-pays February');
select is((select status from public.other_charges where charge_id = current_setting('tst.other')::uuid), 'paid',
  'the deposit pays the other charge');
select ok((select count(*) = 1 and bool_and(p.method = 'security_deposit' and p.amount_minor_units = 2000000
                  and (select sum(a.amount_minor_units) from public.payment_allocations a where a.payment_id = p.id) = 2000000
                  and not exists (select 1 from public.payment_receipt_snapshots s where s.payment_id = p.id))
           from public.payments p where p.tenancy_id = '50000000-0000-0000-0000-000000000001' and p.method <> 'bank'),
  'one deposit payment, fully allocated, without a receipt');
select is((select d.state || '|' || string_agg(t.transaction_type || ' ' || t.amount_minor_units, ', ' order by t.created_at)
           from public.security_deposits d join public.security_deposit_transactions t on t.security_deposit_id = d.id
           where d.id = '60000000-0000-0000-0000-000000000001' group by d.state),
  'settled|received 2000000, deduction 2000000', 'the deposit applied is deducted and the deposit settled');
select is((select c.source || '|' || c.state || '|' || t.transaction_type || '|' || t.amount_minor_units
           from public.tenant_credits c join public.tenant_credit_transactions t on t.tenant_credit_id = c.id
           where c.tenancy_id = '50000000-0000-0000-0000-000000000001'), 'proration_overpayment|active|issued|1600000',
  'the overpaid rent becomes an active credit with its issued transaction');
select matches(tst.settle_1('[]'), '^P0001: .*already been settled', 'a tenancy is settled once');

-- statement
create temp table lines1 on commit drop as
  select row_number() over () as n, l.* from public.get_settlement_statement_lines('10000000-0000-0000-0000-000000000001',
    (select id from s1)) l;
select is((select array_agg(category order by n) from lines1),
  array['Rent', 'Rent', 'Rent', 'Other Charges', 'Security Deposit', 'Security Deposit', 'Tenant Credit', 'Net Position',
        'Net Position'],
  'the statement lists rent, other charges, the deposit, the credit and the net position in order');
select is((select sum(amount_minor_units)::bigint from lines1 where category <> 'Net Position'),
  (select sum(amount_minor_units)::bigint from lines1 where category = 'Net Position'),
  'the lines add up to the net position, and so do the closing ones');
select is((select sum(amount_minor_units)::bigint from lines1 where category = 'Rent'), 3100000::bigint,
  'the rent lines add up to the final rent');
select is((select description from lines1 where n = 1), 'Current period 01/03/2025 – 15/03/2025 (prorated)',
  'the current period is described with its dates');
select matches(tst.err($$select public.get_settlement_statement_lines('10000000-0000-0000-0000-000000000001', gen_random_uuid())$$),
  '^P0001: settlement .*not found', 'an unknown settlement is not found');

-- credit refunds
select set_config('tst.credit', (select id::text from public.tenant_credits where tenancy_id = '50000000-0000-0000-0000-000000000001'), true);
select matches(tst.err(format($$select public.refund_tenant_credit('10000000-0000-0000-0000-000000000001', %L, 0, '2025-03-15', null)$$,
  current_setting('tst.credit'))), '^23514: ', 'a refund of 0 paise is refused with 23514');
select matches(tst.err(format($$select public.refund_tenant_credit('10000000-0000-0000-0000-000000000001', %L, 1600001, '2025-03-15', null)$$,
  current_setting('tst.credit'))), '^P0001: insufficient active credit balance', 'more than the credit is refused');
select is((select transaction_type || '|' || amount_minor_units || '|' || reason from public.refund_tenant_credit(
  '10000000-0000-0000-0000-000000000001', current_setting('tst.credit')::uuid, 600000, '2025-03-15', ' Cash ')),
  'refunded|600000|Cash', 'a part of the credit is refunded');
select is((select state from public.tenant_credits where id = current_setting('tst.credit')::uuid), 'active',
  'the credit stays active while something remains');
select is(tst.err(format($$select public.refund_tenant_credit('10000000-0000-0000-0000-000000000001', %L, 1000000, '2025-03-15', null)$$,
  current_setting('tst.credit'))), 'no error', 'the rest is refunded');
select is((select state from public.tenant_credits where id = current_setting('tst.credit')::uuid), 'refunded',
  'a fully refunded credit is refunded');
select matches(tst.err(format($$select public.refund_tenant_credit('10000000-0000-0000-0000-000000000001', %L, 1, '2025-03-15', null)$$,
  current_setting('tst.credit'))), '^P0001: insufficient active credit balance', 'a refunded credit refunds nothing more');
select matches(tst.err($$select public.refund_tenant_credit('10000000-0000-0000-0000-000000000001', gen_random_uuid(), 1, '2025-03-15', null)$$),
  '^P0001: tenant credit .*not found', 'an unknown credit is not found');

-- ---------------------------------------------------------------- tenancy 2: nothing paid on the period
create temp table s2 on commit drop as
  select * from public.settle_tenancy_move_out('10000000-0000-0000-0000-000000000001', '50000000-0000-0000-0000-000000000002',
    '2025-03-15', '[]', jsonb_build_array(
      jsonb_build_object('is_current_cycle', true, 'charge_id', null, 'amount_minor_units', 541935),
      jsonb_build_object('is_current_cycle', false,
        'charge_id', tst.ledger_of_rent('50000000-0000-0000-0000-000000000002', '2025-02-10'), 'amount_minor_units', 400000)));
select is((select final_rent_minor_units || '|' || deposit_applied_minor_units || '|' || deposit_refunded_minor_units || '|'
                  || tenant_credit_issued_minor_units || '|' || net_position_minor_units from s2),
  '3341935|941935|58065|0|2341935', 'the prorated period and February, less the deposit applied and refunded');
select is((select d.state || '|' || string_agg(t.transaction_type || ' ' || t.amount_minor_units, ', ' order by t.created_at)
           from public.security_deposits d join public.security_deposit_transactions t on t.security_deposit_id = d.id
           where d.id = '60000000-0000-0000-0000-000000000002' group by d.state),
  'settled|received 1000000, deduction 941935, refund 58065', 'the deposit not applied is refunded');
select is((select status from public.rent_charges where tenancy_id = '50000000-0000-0000-0000-000000000002' and due_date = '2025-03-10'),
  'paid', 'the period''s charge is closed by the deposit and the proration credit');
select ok((select amount_minor_units = 2258065 and not exists (select 1 from public.payment_receipt_snapshots s where s.payment_id = p.id)
           from public.payments p where p.tenancy_id = '50000000-0000-0000-0000-000000000002' and p.method = 'credit_adjustment'),
  'the part of the period after move-out is cancelled by a proration credit without a receipt');

-- ---------------------------------------------------------------- tenancy 3: nothing charged yet, no deposit
select is((select final_rent_minor_units || '|' || net_position_minor_units from public.settle_tenancy_move_out(
  '10000000-0000-0000-0000-000000000001', '50000000-0000-0000-0000-000000000003', '2025-03-10', '[]', '[]')),
  '664286|664286', 'without a deposit the tenant owes the prorated rent');
select is((select due_date || '|' || amount_minor_units || '|' || status from public.rent_charges
           where tenancy_id = '50000000-0000-0000-0000-000000000003'), '2025-03-05|1660714|partial',
  'the first part-period''s charge is the period''s, cancelled down to its prorated part');

select tst.sign_in('00000000-0000-0000-0000-00000000000c');
select matches(tst.err($$select public.preview_tenancy_settlement('10000000-0000-0000-0000-000000000001',
  '50000000-0000-0000-0000-000000000001', '2025-03-15')$$), '^42501: ', 'a non-member is refused');
reset role;

select * from finish();
rollback;

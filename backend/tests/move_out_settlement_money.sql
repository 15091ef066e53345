-- Move-out settlement: rent paid ahead, rent of cycles after a back-dated move-out and unallocated
-- payment money are counted by the preview and booked by the settlement.
begin;
select plan(28);

\ir support/common.sql

create or replace function public.business_today() returns date language sql stable as $$ select date '2026-01-20' $$;

create function tst.rent(tenancy integer, due date) returns uuid language sql as $$
  select id from public.rent_charges where tenancy_id = ('50000000-0000-0000-0000-00000000000' || tenancy)::uuid and due_date = due
$$;
create function tst.preview(tenancy integer) returns jsonb language sql as $$
  select to_jsonb(p) - 'current_cycle_due_date' - 'fast_path_eligible' - 'current_cycle_rent_charge_ids'
         - 'later_rent_charge_ids' - 'tenancy_start_date'
  from public.preview_tenancy_settlement('10000000-0000-0000-0000-000000000001',
         ('50000000-0000-0000-0000-00000000000' || tenancy)::uuid, '2025-12-16') p
$$;
create function tst.pay(tenancy integer, amount bigint, paid timestamp, allocations jsonb) returns uuid language sql as $$
  select id from public.record_payment_with_allocations('10000000-0000-0000-0000-000000000001',
    ('50000000-0000-0000-0000-00000000000' || tenancy)::uuid, amount, 'bank', paid, null, allocations)
$$;
create function tst.rent_line(rent_charge uuid, amount bigint) returns jsonb language sql as $$
  select jsonb_build_array(jsonb_build_object('charge_type', 'rent', 'charge_ref_id', rent_charge, 'amount_minor_units', amount))
$$;
-- Paise of a payment that no charge took.
create function tst.unallocated(payment uuid) returns bigint language sql as $$
  select p.amount_minor_units - coalesce((select sum(a.amount_minor_units) from public.payment_allocations a where a.payment_id = p.id), 0)
  from public.payments p where p.id = payment
$$;
-- The statement of a settlement, line by line: category and amount.
create function tst.statement(settlement uuid) returns text[] language sql as $$
  select array_agg(category || ' ' || amount_minor_units order by n)
  from (select row_number() over () n, l.* from public.get_settlement_statement_lines(
          '10000000-0000-0000-0000-000000000001', settlement) l) x
$$;
-- What a rent charge still owes.
create function tst.owes(rent_charge uuid) returns bigint language sql as $$
  select r.amount_minor_units - coalesce((select sum(a.amount_minor_units) from public.payment_allocations a where a.rent_charge_id = r.id), 0)
  from public.rent_charges r where r.id = rent_charge
$$;

select tst.workspace_with_units('Money Rentals', 4);
-- Each at 15,000 rupees from 5 October 2025, rent due on the 5th; every one moves out on 16 December.
-- 1: paid through December; 2: January charged and part-paid before the (back-dated) settlement, with
-- late fees on December and January; 3: payments with money no charge took, and a deposit; 4: some
-- money no charge took, less than it owes.
insert into public.tenancies (id, workspace_id, unit_id, tenant_id, start_date, agreed_rent_minor_units, due_day)
select ('50000000-0000-0000-0000-00000000000' || n)::uuid, '10000000-0000-0000-0000-000000000001',
       ('30000000-0000-0000-0000-00000000000' || n)::uuid, ('40000000-0000-0000-0000-00000000000' || n)::uuid,
       '2025-10-05', 1500000, 5
from generate_series(1, 4) n;
insert into public.security_deposits (id, workspace_id, unit_id, tenancy_id, agreed_amount_minor_units) values
  ('60000000-0000-0000-0000-000000000003', '10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000003',
   '50000000-0000-0000-0000-000000000003', 1000000);
insert into public.security_deposit_transactions (workspace_id, security_deposit_id, transaction_type, amount_minor_units,
                                                  transaction_date)
values ('10000000-0000-0000-0000-000000000001', '60000000-0000-0000-0000-000000000003', 'received', 1000000, '2025-10-05');

set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000a');
select count(*) from (
  select public.create_rent_charge('10000000-0000-0000-0000-000000000001', ('50000000-0000-0000-0000-00000000000' || t)::uuid, d, 1500000)
  from (values (1, date '2025-10-05'), (1, '2025-11-05'), (1, '2025-12-05'), (2, '2025-11-05'), (2, '2025-12-05'),
               (2, '2026-01-05'), (3, '2025-11-05'), (4, '2025-12-05')) v(t, d)) c;
select count(*) from (
  select tst.pay(1, 1500000, (d + time '10:00')::timestamp, tst.rent_line(tst.rent(1, d), 1500000))
  from unnest(array[date '2025-10-05', '2025-11-05', '2025-12-05']) d) p;
select tst.pay(2, 1500000, '2025-11-05T10:00:00', tst.rent_line(tst.rent(2, '2025-11-05'), 1500000));
select tst.pay(2, 500000, '2026-01-06T10:00:00', tst.rent_line(tst.rent(2, '2026-01-05'), 500000));
select set_config('tst.p1', tst.pay(3, 2000000, '2025-11-06T10:00:00', tst.rent_line(tst.rent(3, '2025-11-05'), 1500000))::text, true);
select set_config('tst.p2', tst.pay(3, 300000, '2025-12-01T10:00:00', '[]')::text, true);
select tst.pay(4, 1500000, '2025-12-05T10:00:00', tst.rent_line(tst.rent(4, '2025-12-05'), 1500000));
select set_config('tst.p4', tst.pay(4, 300000, '2025-12-10T10:00:00', '[]')::text, true);
select count(*) from public.create_other_charge('10000000-0000-0000-0000-000000000001', '50000000-0000-0000-0000-000000000004',
  'Damage', 1000000, '2025-12-16');
select set_config('tst.cleaning', (select id::text from public.create_other_charge('10000000-0000-0000-0000-000000000001',
  '50000000-0000-0000-0000-000000000003', 'Cleaning', 200000, '2025-12-16')), true);
reset role;
-- Late fees of 200 rupees on tenancy 2's December rent and of 100 rupees on its January rent.
with f as (
  select v.due, v.amount, gen_random_uuid() as ledger from (values (date '2025-12-05', 20000::bigint), ('2026-01-05', 10000)) v(due, amount)
), l as (
  insert into public.charges (id, workspace_id, tenancy_id, charge_type, amount_minor_units)
  select ledger, '10000000-0000-0000-0000-000000000001', '50000000-0000-0000-0000-000000000002', 'late_fee', amount from f
)
insert into public.late_fee_charges (workspace_id, tenancy_id, charge_id, source_rent_charge_id, amount_minor_units, status)
select '10000000-0000-0000-0000-000000000001', '50000000-0000-0000-0000-000000000002', ledger, tst.rent(2, due), amount, 'unpaid'
from f;
set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000a');

-- ---------------------------------------------------------------- 1: paid through December
-- 5 December to 4 January is 31 days; 12 of them to the move-out: 580,645 paise owed, 919,355 paid ahead.
select is(tst.preview(1),
  '{"prorated_current_cycle_liability": 580645, "current_cycle_already_charged": 1500000, "current_cycle_remaining": 0,
    "other_rent_outstanding": 0, "utility_outstanding": 0, "late_fee_outstanding": 0, "other_charges_outstanding": 0,
    "deposit_balance": 0, "proration_overpayment_minor_units": 919355, "unallocated_payments_minor_units": 0}'::jsonb,
  'the preview shows the rent paid beyond the move-out date');
create temp table s1 on commit drop as select * from public.settle_tenancy_move_out('10000000-0000-0000-0000-000000000001',
  '50000000-0000-0000-0000-000000000001', '2025-12-16', '[]', '[]');
select is((select tenant_credit_issued_minor_units || '|' || net_position_minor_units from s1), '919355|-919355',
  'the settlement credits what the preview showed');
select is(tst.statement((select id from s1)),
  array['Rent 580645', 'Rent -580645', 'Tenant Credit -919355', 'Net Position -919355'],
  'the statement lists the period, what paid it, the credit and the net');

-- ---------------------------------------------------------------- 2: a cycle after the move-out
select is(tst.preview(2),
  '{"prorated_current_cycle_liability": 580645, "current_cycle_already_charged": 1500000, "current_cycle_remaining": 580645,
    "other_rent_outstanding": 0, "utility_outstanding": 0, "late_fee_outstanding": 20000, "other_charges_outstanding": 0,
    "deposit_balance": 0, "proration_overpayment_minor_units": 500000, "unallocated_payments_minor_units": 0}'::jsonb,
  'January''s rent and its late fee are not owed; what was paid toward January is rent paid ahead');
select matches(tst.err(format($$select public.settle_tenancy_move_out('10000000-0000-0000-0000-000000000001',
    '50000000-0000-0000-0000-000000000002', '2025-12-16', '[]', %L)$$,
    jsonb_build_array(jsonb_build_object('is_current_cycle', false,
      'charge_id', (select charge_id from public.rent_charges where id = tst.rent(2, '2026-01-05')), 'amount_minor_units', 100)))),
  '^P0001: .*exceeds the real outstanding balance 0', 'no deposit goes to a cycle after the move-out');
create temp table s2 on commit drop as select * from public.settle_tenancy_move_out('10000000-0000-0000-0000-000000000001',
  '50000000-0000-0000-0000-000000000002', '2025-12-16', '[]', '[]');
select is((select final_rent_minor_units || '|' || final_late_fee_minor_units || '|' || tenant_credit_issued_minor_units
                  || '|' || net_position_minor_units from s2), '580645|20000|500000|100645',
  'the settlement books the previewed figures');
select is((select count(*)::int from public.rent_charges where tenancy_id = '50000000-0000-0000-0000-000000000002'), 3,
  'no rent charge is deleted');
select is(tst.owes(tst.rent(2, '2026-01-05')), 0::bigint, 'January''s rent is closed');
select is((select status from public.rent_charges where id = tst.rent(2, '2026-01-05')), 'paid',
  'January''s rent is no longer owed anywhere');
select is(tst.owes(tst.rent(2, '2025-12-05')), 580645::bigint, 'December owes its prorated part');
select ok((select count(*) = 1 and sum(p.amount_minor_units) = 1919355
                  and bool_and(not exists (select 1 from public.payment_receipt_snapshots s where s.payment_id = p.id))
           from public.payments p where p.tenancy_id = '50000000-0000-0000-0000-000000000002' and p.method = 'credit_adjustment'),
  'one proration credit, without a receipt, cancels the rest of December and the unpaid part of January');
select is((select string_agg(r.due_date || ' ' || coalesce(ad.reason_code, 'none'), ', ' order by r.due_date)
           from public.late_fee_charges f join public.rent_charges r on r.id = f.source_rent_charge_id
           left join public.late_fee_adjustments ad on ad.late_fee_charge_id = f.id
           where f.tenancy_id = '50000000-0000-0000-0000-000000000002'),
  '2025-12-05 none, 2026-01-05 reversed', 'the late fee on January''s rent is reversed, December''s stays owed');
select is((select t.amount_minor_units from public.tenant_credits c join public.tenant_credit_transactions t on t.tenant_credit_id = c.id
           where c.tenancy_id = '50000000-0000-0000-0000-000000000002'), 500000::bigint,
  'what was paid toward January is credited');
select is(tst.statement((select id from s2)),
  array['Rent 580645', 'Late Fees 20000', 'Tenant Credit -500000', 'Net Position 600645', 'Net Position -500000'],
  'the statement leaves January out, and closes with what is owed and the credit apart');

-- ---------------------------------------------------------------- 3: unallocated money
-- 5,000 rupees of the November payment and all 3,000 of the December one took no charge; December is
-- not charged yet; a cleaning of 2,000 rupees is owed.
select is(tst.preview(3),
  '{"prorated_current_cycle_liability": 580645, "current_cycle_already_charged": 0, "current_cycle_remaining": 580645,
    "other_rent_outstanding": 0, "utility_outstanding": 0, "late_fee_outstanding": 0, "other_charges_outstanding": 200000,
    "deposit_balance": 1000000, "proration_overpayment_minor_units": 0, "unallocated_payments_minor_units": 800000}'::jsonb,
  'the preview counts the money no charge took');
create temp table s3 on commit drop as select * from public.settle_tenancy_move_out('10000000-0000-0000-0000-000000000001',
  '50000000-0000-0000-0000-000000000003', '2025-12-16', '[]', '[]');
select is((select final_rent_minor_units || '|' || final_other_minor_units || '|' || unallocated_applied_minor_units || '|'
                  || deposit_refunded_minor_units || '|' || tenant_credit_issued_minor_units || '|' || net_position_minor_units
           from s3), '580645|200000|780645|1000000|19355|-1019355',
  'the money pays what is owed before the deposit, the deposit is refunded, the rest is credited');
select is(tst.unallocated(current_setting('tst.p1')::uuid), 0::bigint, 'the older payment is used up first');
select is(tst.unallocated(current_setting('tst.p2')::uuid), 19355::bigint, 'what is left over stays on the later payment');
select is((select string_agg(coalesce(r.due_date::text, o.description) || ' ' || a.amount_minor_units, ', '
                             order by a.created_at)
           from public.payment_allocations a left join public.rent_charges r on r.id = a.rent_charge_id
           left join public.other_charges o on o.charge_id = a.charge_id
           where a.payment_id in (current_setting('tst.p1')::uuid, current_setting('tst.p2')::uuid)
             and not (a.rent_charge_id is not distinct from tst.rent(3, '2025-11-05'))),
  '2025-12-05 500000, 2025-12-05 80645, Cleaning 200000',
  'the money is booked as allocations of the original payments: the current cycle first, then the cleaning');
select is((select status from public.rent_charges where id = tst.rent(3, '2025-12-05')), 'paid',
  'the charged current cycle is paid');
select is((select status from public.other_charges where id = current_setting('tst.cleaning')::uuid), 'paid', 'the cleaning is paid');
select is((select d.state || '|' || string_agg(t.transaction_type || ' ' || t.amount_minor_units, ', ' order by t.created_at)
           from public.security_deposits d join public.security_deposit_transactions t on t.security_deposit_id = d.id
           where d.id = '60000000-0000-0000-0000-000000000003' group by d.state),
  'settled|received 1000000, refund 1000000', 'the whole deposit is refunded');
select is(tst.statement((select id from s3)),
  array['Rent 580645', 'Other Charges 200000', 'Payments -780645', 'Security Deposit -1000000',
        'Tenant Credit -19355', 'Net Position -1000000', 'Net Position -19355'],
  'the statement lists the money applied and the money credited as their own lines, and closes with the refund and the credit apart');
select ok((select bool_and(coalesce((select sum(a.amount_minor_units) from public.payment_allocations a where a.payment_id = p.id), 0)
                           <= p.amount_minor_units) from public.payments p),
  'no payment is allocated beyond its amount');

-- ---------------------------------------------------------------- 4: less unallocated money than owed
-- December paid in full and 3,000 rupees more; 10,000 rupees of damage owed, no deposit.
select is(tst.preview(4) ->> 'unallocated_payments_minor_units', '300000', 'the extra money is counted');
create temp table s4 on commit drop as select * from public.settle_tenancy_move_out('10000000-0000-0000-0000-000000000001',
  '50000000-0000-0000-0000-000000000004', '2025-12-16', '[]', '[]');
select is((select unallocated_applied_minor_units || '|' || tenant_credit_issued_minor_units || '|' || net_position_minor_units
           from s4), '300000|919355|-219355',
  'the money is applied in full; the rent paid ahead is credited, not spent on the damage');
select is(tst.statement((select id from s4)),
  array['Rent 580645', 'Rent -580645', 'Other Charges 1000000', 'Payments -300000', 'Tenant Credit -919355',
        'Net Position 700000', 'Net Position -919355'],
  'the statement closes with the damage still owed and the credit apart, not netted into a refund');
select is(tst.unallocated(current_setting('tst.p4')::uuid), 0::bigint, 'nothing is left unallocated');
reset role;

select * from finish();
rollback;

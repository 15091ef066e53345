-- However a tenancy ends, its rent afterwards is what the settlement's rule owes; one rule places a
-- rent charge in its cycle for the generation and the settlement; amounts and payment dates stay
-- within their bounds.
begin;
select plan(34);

\ir support/common.sql

create or replace function public.business_today() returns date language sql stable as $$ select date '2026-03-20' $$;
-- Somewhere east of the business's zone it is already the next day.
create or replace function public.latest_calendar_date() returns date language sql stable as $$ select date '2026-03-21' $$;

create function tst.tenancy(n int) returns uuid language sql as $$
  select ('50000000-0000-0000-0000-00000000000' || n)::uuid
$$;
create function tst.rent(n int, due date) returns uuid language sql as $$
  select id from public.rent_charges where tenancy_id = tst.tenancy(n) and due_date = due
$$;
create function tst.end_tenancy(n int, on_date date) returns text language sql as $$
  select tst.err(format('update public.tenancies set state = %L, end_date = %L where id = %L', 'ended', on_date,
                        tst.tenancy(n)))
$$;
-- Each rent charge of tenancy n still owed, oldest first: 'due amount'.
create function tst.owed(n int) returns text language sql as $$
  select coalesce(string_agg(r.due_date || ' ' || o.owes, ', ' order by r.due_date), '')
  from public.rent_charges r
  cross join lateral (select r.amount_minor_units - coalesce((select sum(a.amount_minor_units) from public.payment_allocations a
                                                              where a.rent_charge_id = r.id), 0) as owes) o
  where r.tenancy_id = tst.tenancy(n) and o.owes > 0
$$;
create function tst.pay_rent(n int, due date) returns bigint language sql as $$
  select count(*) from public.rent_charges r
  cross join lateral public.record_payment_with_allocations('10000000-0000-0000-0000-000000000001', r.tenancy_id,
    r.amount_minor_units, 'bank', (due + time '10:00'), null,
    jsonb_build_array(jsonb_build_object('charge_type', 'rent', 'charge_ref_id', r.id, 'amount_minor_units', r.amount_minor_units))) p
  where r.tenancy_id = tst.tenancy(n) and r.due_date = due
$$;

select tst.workspace_with_units('End Rentals', 8);
-- 1 to 5: 31,000 rupees due on the 1st from 1 December 2025. 6: 30,000 rupees due on the 10th from
-- 10 October 2025. 7: as 1, with a deposit.
insert into public.tenancies (id, workspace_id, unit_id, tenant_id, start_date, agreed_rent_minor_units, due_day)
select tst.tenancy(n), '10000000-0000-0000-0000-000000000001', ('30000000-0000-0000-0000-00000000000' || n)::uuid,
       ('40000000-0000-0000-0000-00000000000' || n)::uuid,
       case when n = 6 then date '2025-10-10' else '2025-12-01' end, case when n = 6 then 3000000 else 3100000 end,
       case when n = 6 then 10 else 1 end
from generate_series(1, 7) n;
insert into public.security_deposits (id, workspace_id, unit_id, tenancy_id, agreed_amount_minor_units) values
  ('60000000-0000-0000-0000-000000000007', '10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000007',
   tst.tenancy(7), 1000000);
insert into public.security_deposit_transactions (workspace_id, security_deposit_id, transaction_type, amount_minor_units,
                                                  transaction_date)
values ('10000000-0000-0000-0000-000000000001', '60000000-0000-0000-0000-000000000007', 'received', 1000000, '2025-12-01');

set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000a');
-- Tenancy 6's first two cycles, then "Add rent charge" for 1 December (the dialog's default date)
-- before the generation has run for December.
select count(*) from (
  select public.create_rent_charge('10000000-0000-0000-0000-000000000001', tst.tenancy(6), d, 3000000)
  from unnest(array[date '2025-10-10', '2025-11-10', '2025-12-01']) d) c;
select count(*) from public.generate_due_rent_charges('10000000-0000-0000-0000-000000000001');
select tst.pay_rent(1, d) from unnest(array[date '2025-12-01', '2026-01-01', '2026-02-01']) d;
select tst.pay_rent(2, d) from unnest(array[date '2025-12-01', '2026-01-01']) d;
select tst.pay_rent(n, '2025-12-01') from generate_series(3, 4) n;

-- ---------------------------------------------------------------- ends from the table
select is(tst.end_tenancy(1, '2026-03-10'), 'no error', 'a plain end ten days into the March cycle');
select is(tst.owed(1), '2026-03-01 1000000', 'owes 10 of March''s 31 days, nothing else');
select is((select method || ' ' || amount_minor_units from public.payments
           where tenancy_id = tst.tenancy(1) and method <> 'bank'), 'credit_adjustment 2100000',
  'one proration credit cancels the 21 days after the end');
select is((select count(*)::int from public.payment_receipt_snapshots s join public.payments p on p.id = s.payment_id
           where p.tenancy_id = tst.tenancy(1) and p.method = 'credit_adjustment'), 0, 'it has no receipt');

select is(tst.end_tenancy(2, '2026-01-31'), 'no error', 'a back-dated end on the last day of a cycle');
select is(tst.owed(2), '', 'January, paid, is owed in full and paid; February and March, after the end, owe nothing');
select is((select count(*)::int from public.rent_charges where tenancy_id = tst.tenancy(2)), 4, 'no charge is deleted');

select is(tst.end_tenancy(3, '2026-02-01'), 'no error', 'a back-dated end on a due day');
select is(tst.owed(3), '2026-01-01 3100000, 2026-02-01 110714',
  'January in full and 1 of February''s 28 days; March owes nothing');

select is(tst.end_tenancy(4, '2026-01-15'), 'no error', 'a back-dated end before a due day');
select is(tst.owed(4), '2026-01-01 1500000', '15 of January''s 31 days; February and March owe nothing');
select is((select count(*)::int from public.generate_due_rent_charges('10000000-0000-0000-0000-000000000001')
           where tenancy_id = tst.tenancy(4)), 0, 'the generation passes over the ended tenancy');

select matches(tst.end_tenancy(7, '2026-03-10'), '^P0001: tenancy .* holds money to settle',
  'a tenancy holding a deposit is not ended through the table');
select is((select state from public.tenancies where id = tst.tenancy(7)), 'active', 'it stays active');
select matches(tst.end_tenancy(5, '2026-03-22'), '^P0001: end date 2026-03-22 is after today',
  'an end date later than today everywhere is refused');
select matches(tst.err(format('update public.tenancies set end_date = %L where id = %L', '2026-03-01', tst.tenancy(1))),
  '^P0001: tenancy .* has ended on 2026-03-10; its end date cannot change', 'an ended tenancy keeps its end date');
reset role;
select matches(tst.end_tenancy(7, '2026-03-10'), '^P0001: tenancy .* holds money to settle',
  'nor by the database''s owner');
set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000a');

-- ---------------------------------------------------------------- a charge added by hand
select is((select string_agg(due_date::text, ' ' order by due_date) from public.rent_charges where tenancy_id = tst.tenancy(6)),
  '2025-10-10 2025-11-10 2025-12-01 2026-01-10 2026-02-10 2026-03-10',
  'the generation takes the charge of 1 December for December''s cycle');
create temp table p6 on commit drop as
  select * from public.preview_tenancy_settlement('10000000-0000-0000-0000-000000000001', tst.tenancy(6), '2025-12-05');
select is((select prorated_current_cycle_liability || '|' || current_cycle_due_date || '|' || other_rent_outstanding from p6),
  '2600000|2025-11-10|3000000', 'moving out on 5 December owes 26 of November''s 30 days and October');
select is((select later_rent_charge_ids = array[tst.rent(6, '2025-12-01'), tst.rent(6, '2026-01-10'), tst.rent(6, '2026-02-10'),
                                                tst.rent(6, '2026-03-10')] from p6), true,
  'the charge of 1 December is of a cycle after the move-out, as the generation counted it');
select is((select current_cycle_rent_charge_ids = array[tst.rent(6, '2025-11-10')] from p6), true,
  'the current cycle''s charge is November''s');
select is((select final_rent_minor_units from public.settle_tenancy_move_out('10000000-0000-0000-0000-000000000001',
             tst.tenancy(6), '2025-12-05', '[]', '[]')), 5600000::bigint, 'the settlement books what the preview showed');
select is(tst.owed(6), '2025-10-10 3000000, 2025-11-10 2600000', 'and the ledger owes no more');

-- A settlement in a first part-period that nothing charged books that period's charge, as such.
-- 8: 31,000 rupees due on the 5th from 16 October 2025, started after the generation ran.
reset role;
insert into public.tenancies (id, workspace_id, unit_id, tenant_id, start_date, agreed_rent_minor_units, due_day)
values (tst.tenancy(8), '10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000008',
        '40000000-0000-0000-0000-000000000008', '2025-10-16', 3100000, 5);
set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000a');
select is((select final_rent_minor_units from public.settle_tenancy_move_out('10000000-0000-0000-0000-000000000001',
             tst.tenancy(8), '2025-10-25', '[]', '[]')), 1000000::bigint, '10 of the 31 days from 5 October');
select is((select due_date || ' ' || amount_minor_units || ' ' || is_first_part_period || ' ' || first_part_period_end
           from public.rent_charges where tenancy_id = tst.tenancy(8)), '2025-10-16 1000000 true 2025-11-04',
  'the charge booked is the first part-period''s, to the day before the first due date');

-- ---------------------------------------------------------------- bounds
select matches(tst.err($$select public.create_other_charge('10000000-0000-0000-0000-000000000001',
  tst.tenancy(5), 'Damage', 4000000000000000000, '2026-03-01')$$), '^23514: .*_amount_minor_units_bound_chk',
  'an other charge of 4×10^18 paise is refused');
select is(tst.err($$select public.create_other_charge('10000000-0000-0000-0000-000000000001',
  tst.tenancy(5), 'Damage', 1000000000000, '2026-03-01')$$), 'no error', '₹10,00,00,00,000.00 is accepted');
select matches(tst.err($$select public.record_payment_with_allocations('10000000-0000-0000-0000-000000000001',
  tst.tenancy(5), 1000000000001, 'cash', '2026-03-01T10:00:00', null, '[]')$$), '^23514: .*payments_amount_minor_units_bound_chk',
  'a paisa more is refused');
select matches(tst.err($$select public.create_rent_charge('10000000-0000-0000-0000-000000000001',
  tst.tenancy(5), '2026-03-01', 9007199254740993)$$), '^23514: .*_amount_minor_units_bound_chk',
  'so is an amount a JSON number cannot carry');
select matches(tst.err($$select public.record_payment_with_allocations('10000000-0000-0000-0000-000000000001',
  tst.tenancy(5), 100000, 'cash', '2026-03-22T00:00:00', null, '[]')$$), '^P0001: payment date 2026-03-22 is after today',
  'a payment dated later than today everywhere is refused');
select is(tst.err($$select public.record_payment_with_allocations('10000000-0000-0000-0000-000000000001',
  tst.tenancy(5), 100000, 'cash', '2026-03-21T08:00:00', null, '[]')$$), 'no error',
  'one dated on the day of a machine a day ahead is recorded');
select is(tst.err($$select public.record_payment_with_allocations('10000000-0000-0000-0000-000000000001',
  tst.tenancy(5), 100000, 'cash', '2026-03-20T23:59:59', null, '[]')$$), 'no error', 'one dated today is recorded');

-- A plain end on the day of a machine a day ahead is taken, as its move-out would be. 9: unit 1's
-- next tenancy, from 11 March, due on the 11th.
reset role;
insert into public.tenancies (id, workspace_id, unit_id, tenant_id, start_date, agreed_rent_minor_units, due_day)
values (tst.tenancy(9), '10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000001',
        '40000000-0000-0000-0000-000000000001', '2026-03-11', 3100000, 11);
set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000a');
select is(tst.end_tenancy(9, '2026-03-21'), 'no error', 'an end on a day that has come somewhere is taken');
select is(tst.owed(9), '2026-03-11 1100000', 'it owes the 11 days from 11 March to the end');
reset role;

select * from finish();
rollback;

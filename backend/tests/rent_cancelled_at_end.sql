-- A rent charge records what the end of its tenancy took off it, however the end took it off: by the
-- proration credit, or as rent paid for days after the end given back as the tenant's credit. What
-- stays of each charge is the rent the tenancy owed for it.
begin;
select plan(9);

\ir support/common.sql

create or replace function public.business_today() returns date language sql stable as $$ select date '2026-01-20' $$;

create function tst.tenancy(n int) returns uuid language sql as $$
  select ('50000000-0000-0000-0000-00000000000' || n)::uuid
$$;
create function tst.rent(n int, due date) returns uuid language sql as $$
  select id from public.rent_charges where tenancy_id = tst.tenancy(n) and due_date = due
$$;
create function tst.pay(n int, due date, amount bigint) returns uuid language sql as $$
  select id from public.record_payment_with_allocations('10000000-0000-0000-0000-000000000001', tst.tenancy(n), amount,
    'bank', (due + time '10:00'), null,
    jsonb_build_array(jsonb_build_object('charge_type', 'rent', 'charge_ref_id', tst.rent(n, due), 'amount_minor_units', amount)))
$$;
create function tst.settle(n int) returns public.tenancy_settlements language sql as $$
  select * from public.settle_tenancy_move_out('10000000-0000-0000-0000-000000000001', tst.tenancy(n), '2025-12-16', '[]', '[]')
$$;
-- Each rent charge of tenancy n, by due date: 'due taken-off owed-for-it'.
create function tst.charges(n int) returns text language sql as $$
  select string_agg(due_date || ' ' || cancelled_at_end_minor_units || ' ' || (amount_minor_units - cancelled_at_end_minor_units),
                    ', ' order by due_date)
  from public.rent_charges where tenancy_id = tst.tenancy(n)
$$;

select tst.workspace_with_units('Ends Rentals', 5);
-- Each at 15,000 rupees from 5 October 2025, rent due on the 5th. 5 December to 4 January is 31 days;
-- a move-out on 16 December owes 12 of them, 580,645 paise, and cancels the other 919,355.
insert into public.tenancies (id, workspace_id, unit_id, tenant_id, start_date, agreed_rent_minor_units, due_day)
select tst.tenancy(n), '10000000-0000-0000-0000-000000000001', ('30000000-0000-0000-0000-00000000000' || n)::uuid,
       ('40000000-0000-0000-0000-00000000000' || n)::uuid, '2025-10-05', 1500000, 5
from generate_series(1, 5) n;

set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000a');
select count(*) from (
  select public.create_rent_charge('10000000-0000-0000-0000-000000000001', tst.tenancy(t), d, 1500000)
  from (values (1, date '2025-11-05'), (1, '2025-12-05'), (2, '2025-12-05'), (2, '2026-01-05'), (3, '2025-12-05'),
               (4, '2025-12-05'), (5, '2025-12-05')) v(t, d)) c;
-- 1: paid in full; 2: January part paid ahead; 3: December paid beyond its prorated part, not in full.
select count(*) from (select tst.pay(1, d, 1500000) from unnest(array[date '2025-11-05', '2025-12-05']) d) p;
select tst.pay(2, '2026-01-05', 500000) is not null;
select tst.pay(3, '2025-12-05', 1000000) is not null;

select is(tst.charges(5), '2025-12-05 0 1500000', 'a charge whose tenancy has not ended has nothing taken off');

create temp table s1 on commit drop as select * from tst.settle(1);
select is(tst.charges(1), '2025-11-05 0 1500000, 2025-12-05 919355 580645',
  'paid in full: what was paid for the days after the move-out is taken off, and is the credit');
select is((select tenant_credit_issued_minor_units from s1), 919355::bigint, 'the credit is what was taken off');

create temp table s2 on commit drop as select * from tst.settle(2);
select is(tst.charges(2), '2025-12-05 919355 580645, 2026-01-05 1500000 0',
  'unpaid: the proration credit''s part is taken off; a cycle after the move-out is taken off whole, paid part and all');
select is((select tenant_credit_issued_minor_units from s2), 500000::bigint,
  'what was paid toward that later cycle is the credit');

create temp table s3 on commit drop as select * from tst.settle(3);
select is(tst.charges(3), '2025-12-05 919355 580645',
  'paid beyond the prorated part: the unpaid rest cancelled and the paid beyond it credited are both taken off');
select is((select tenant_credit_issued_minor_units from s3), 419355::bigint, 'the credit is the paid part taken off');

-- A plain end, not through the settlement.
select is(tst.err(format('update public.tenancies set state = %L, end_date = %L where id = %L', 'ended', '2025-12-16',
                         tst.tenancy(4))), 'no error', 'a plain end on the same day');
select is(tst.charges(4), '2025-12-05 919355 580645', 'it takes off what its proration credit cancels');

select * from finish();
rollback;

-- The statement's closing lines say what the settlement did, each part apart: what the tenant owes,
-- the deposit refund paid out, the credit issued; and every line of the statement adds up to the net
-- position.
begin;
select plan(9);

\ir support/common.sql

create or replace function public.business_today() returns date language sql stable as $$ select date '2026-01-20' $$;

create function tst.tenancy(n int) returns uuid language sql as $$
  select ('50000000-0000-0000-0000-00000000000' || n)::uuid
$$;
create function tst.settle(n int, deposit_lines jsonb) returns uuid language sql as $$
  select id from public.settle_tenancy_move_out('10000000-0000-0000-0000-000000000001', tst.tenancy(n), '2026-01-10', '[]',
                                                deposit_lines)
$$;
-- The statement's closing lines: 'description amount', in order.
create function tst.closing(settlement uuid) returns text[] language sql as $$
  select array_agg(description || ' ' || amount_minor_units order by n)
  from (select row_number() over () n, l.* from public.get_settlement_statement_lines(
          '10000000-0000-0000-0000-000000000001', settlement) l) x
  where category = 'Net Position'
$$;
create function tst.adds_up(settlement uuid) returns boolean language sql as $$
  select sum(l.amount_minor_units) = 2 * (select net_position_minor_units from public.tenancy_settlements where id = settlement)
  from public.get_settlement_statement_lines('10000000-0000-0000-0000-000000000001', settlement) l
$$;

select tst.workspace_with_units('Closing Rentals', 4);
-- Each at 31,000 rupees a month due on the 1st from 1 December 2025; each moves out on 10 January,
-- owing 10 of January's 31 days: 10,000 rupees. 2 holds a deposit of 15,000 rupees.
insert into public.tenancies (id, workspace_id, unit_id, tenant_id, start_date, agreed_rent_minor_units, due_day)
select tst.tenancy(n), '10000000-0000-0000-0000-000000000001', ('30000000-0000-0000-0000-00000000000' || n)::uuid,
       ('40000000-0000-0000-0000-00000000000' || n)::uuid, '2025-12-01', 3100000, 1
from generate_series(1, 4) n;
insert into public.security_deposits (id, workspace_id, unit_id, tenancy_id, agreed_amount_minor_units) values
  ('60000000-0000-0000-0000-000000000002', '10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000002',
   tst.tenancy(2), 1500000);
insert into public.security_deposit_transactions (workspace_id, security_deposit_id, transaction_type, amount_minor_units,
                                                  transaction_date)
values ('10000000-0000-0000-0000-000000000001', '60000000-0000-0000-0000-000000000002', 'received', 1500000, '2025-12-01');

set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000a');
-- January's rent of each; 3 paid it in full, 4 paid its 10 days.
select count(*) from (
  select public.create_rent_charge('10000000-0000-0000-0000-000000000001', tst.tenancy(n), '2026-01-01', 3100000)
  from generate_series(1, 4) n) c;
select count(*) from (
  select public.record_payment_with_allocations('10000000-0000-0000-0000-000000000001', r.tenancy_id, v.amount, 'bank',
    '2026-01-01T10:00:00', null,
    jsonb_build_array(jsonb_build_object('charge_type', 'rent', 'charge_ref_id', r.id, 'amount_minor_units', v.amount)))
  from (values (3, 3100000::bigint), (4, 1000000)) v(n, amount)
  join public.rent_charges r on r.tenancy_id = tst.tenancy(v.n)) p;

select set_config('tst.s1', tst.settle(1, '[]')::text, true);
select set_config('tst.s2', tst.settle(2, '[{"is_current_cycle": true, "charge_id": null, "amount_minor_units": 1000000}]')::text,
                  true);
select set_config('tst.s3', tst.settle(3, '[]')::text, true);
select set_config('tst.s4', tst.settle(4, '[]')::text, true);

select is(tst.closing(current_setting('tst.s1')::uuid), array['Tenant owes 1000000'], 'rent left owed: what the tenant owes');
select is(tst.closing(current_setting('tst.s2')::uuid), array['Refund to tenant -500000'],
  'the deposit applied and the rest refunded: the refund paid out');
select is(tst.closing(current_setting('tst.s3')::uuid),
  array['Issued as a tenant credit — refund it from Tenant Credits -2100000'],
  'rent paid beyond the move-out date: a credit issued, not a refund');
select is(tst.closing(current_setting('tst.s4')::uuid), array['Fully settled — nothing owed either way 0'],
  'nothing either way: fully settled');
select ok(tst.adds_up(current_setting('tst.s1')::uuid) and tst.adds_up(current_setting('tst.s2')::uuid)
          and tst.adds_up(current_setting('tst.s3')::uuid) and tst.adds_up(current_setting('tst.s4')::uuid),
  'the lines above the closing ones and the closing ones each add up to the net position');
select is((select count(*)::int from public.get_settlement_statement_lines('10000000-0000-0000-0000-000000000001',
             current_setting('tst.s3')::uuid) where description = 'Refund due to tenant'), 0,
  'no line calls the credit a refund');

-- Owed, refunded and credited at once: each apart, in that order (the stored booking of one
-- settlement, its parts set by hand).
reset role;
update public.tenancy_settlements set deposit_refunded_minor_units = 50000, tenant_credit_issued_minor_units = 20000,
  net_position_minor_units = 1000000 - 50000 - 20000
where id = current_setting('tst.s1')::uuid;
set local role authenticated;
select is(tst.closing(current_setting('tst.s1')::uuid),
  array['Tenant owes 1000000', 'Refund to tenant -50000',
        'Issued as a tenant credit — refund it from Tenant Credits -20000'],
  'what the tenant owes, the refund and the credit, each on its own line');

select matches(tst.err($$select public.get_settlement_statement_lines('10000000-0000-0000-0000-000000000001', gen_random_uuid())$$),
  '^P0001: settlement .*not found', 'an unknown settlement is not found');
select tst.sign_in('00000000-0000-0000-0000-00000000000b');
select matches(tst.err(format('select public.get_settlement_statement_lines(%L, %L)', '10000000-0000-0000-0000-000000000001',
                              current_setting('tst.s3'))), '^42501: ', 'no one outside the workspace reads it');

select * from finish();
rollback;

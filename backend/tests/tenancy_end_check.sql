-- What a plain end of a tenancy would leave unsettled: the deposit held, money that paid no charge,
-- and rent paid for days after the end date.
begin;
select plan(10);

\ir support/common.sql

create or replace function public.business_today() returns date language sql stable as $$ select date '2025-03-31' $$;
create or replace function public.latest_calendar_date() returns date language sql stable as $$ select date '2025-04-01' $$;

-- deposit|unallocated|paid beyond the end of tenancy n on an end date.
create function tst.money(n int, end_date date) returns text language sql as $$
  select deposit_balance_minor_units || '|' || unallocated_minor_units || '|' || rent_paid_beyond_end_minor_units
  from public.tenancy_money_to_settle('10000000-0000-0000-0000-000000000001',
                                      ('50000000-0000-0000-0000-00000000000' || n)::uuid, end_date)
$$;
-- Pays the whole rent charge of tenancy n due on a date.
create function tst.pay_rent(n int, due date) returns bigint language sql as $$
  select count(*) from public.rent_charges r
  cross join lateral public.record_payment_with_allocations('10000000-0000-0000-0000-000000000001', r.tenancy_id,
    r.amount_minor_units, 'bank', (due + time '10:00'), null,
    jsonb_build_array(jsonb_build_object('charge_type', 'rent', 'charge_ref_id', r.id, 'amount_minor_units', r.amount_minor_units))) p
  where r.tenancy_id = ('50000000-0000-0000-0000-00000000000' || n)::uuid and r.due_date = due
$$;

insert into auth.users (id, email, encrypted_password) values
  ('00000000-0000-0000-0000-00000000000a', 'owner@example.com', 'x'),
  ('00000000-0000-0000-0000-00000000000c', 'stranger@example.com', 'x');
insert into public.workspaces (id, name) values ('10000000-0000-0000-0000-000000000001', 'End Rentals');
insert into public.workspace_members (workspace_id, profile_id, role)
values ('10000000-0000-0000-0000-000000000001', '00000000-0000-0000-0000-00000000000a', 'owner');
insert into public.properties (id, workspace_id, name)
values ('20000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', 'Lake View');
insert into public.units (id, workspace_id, property_id, label)
select ('30000000-0000-0000-0000-00000000000' || n)::uuid, '10000000-0000-0000-0000-000000000001',
       '20000000-0000-0000-0000-000000000001', 'U' || n from generate_series(1, 4) n;
insert into public.tenants (id, workspace_id, full_name)
values ('40000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', 'Asha');
-- Rent of 31,000 rupees due on the 1st from 1 January; 4 has ended.
insert into public.tenancies (id, workspace_id, unit_id, tenant_id, start_date, agreed_rent_minor_units, state, end_date)
select ('50000000-0000-0000-0000-00000000000' || n)::uuid, '10000000-0000-0000-0000-000000000001',
       ('30000000-0000-0000-0000-00000000000' || n)::uuid, '40000000-0000-0000-0000-000000000001', '2025-01-01', 3100000,
       case when n = 4 then 'ended' else 'active' end, case when n = 4 then date '2025-02-28' end
from generate_series(1, 4) n;
insert into public.security_deposits (id, workspace_id, unit_id, tenancy_id, agreed_amount_minor_units) values
  ('60000000-0000-0000-0000-000000000002', '10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000002',
   '50000000-0000-0000-0000-000000000002', 2000000);
insert into public.security_deposit_transactions (workspace_id, security_deposit_id, transaction_type, amount_minor_units,
                                                  transaction_date, reason) values
  ('10000000-0000-0000-0000-000000000001', '60000000-0000-0000-0000-000000000002', 'received', 2000000, '2025-01-01', null),
  ('10000000-0000-0000-0000-000000000001', '60000000-0000-0000-0000-000000000002', 'deduction', 500000, '2025-02-01',
   'Repairs');

set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000a');
select count(*) from public.generate_due_rent_charges('10000000-0000-0000-0000-000000000001');
select tst.pay_rent(1, '2025-01-01'), tst.pay_rent(1, '2025-02-01'), tst.pay_rent(1, '2025-03-01');
select count(*) from public.record_payment_with_allocations('10000000-0000-0000-0000-000000000001',
  '50000000-0000-0000-0000-000000000003', 150050, 'cash', '2025-02-10T10:00:00', null, '[]');

select is(tst.money(1, '2025-03-31'), '0|0|0', 'everything paid through the end of the paid cycle: nothing to settle');
select is(tst.money(2, '2025-03-15'), '1500000|0|0', 'the deposit still held, net of its deduction');
select is(tst.money(3, '2025-03-15'), '0|150050|0', 'a payment that paid no charge');
select is(tst.money(1, '2025-03-10'), '0|0|2100000', 'March paid in full, ended on the 10th: 21 of 31 days paid beyond');
select is(tst.money(1, '2025-02-20'), '0|0|3985714',
  'ended on 20 February: 8 of 28 February days, and the March rent paid for a cycle after the end');
select is(tst.money(2, '2025-01-01'), '1500000|0|0', 'unpaid rent alone is no reason to settle');
select matches(tst.err($$select public.tenancy_money_to_settle('10000000-0000-0000-0000-000000000001',
  '50000000-0000-0000-0000-000000000004', '2025-02-28')$$), '^P0001: .*is not active', 'an ended tenancy is not checked');
select matches(tst.err($$select public.tenancy_money_to_settle('10000000-0000-0000-0000-000000000001',
  '50000000-0000-0000-0000-000000000001', '2024-12-31')$$), '^P0001: .*before this tenancy started',
  'an end date before the start is refused');
select matches(tst.err($$select public.tenancy_money_to_settle('10000000-0000-0000-0000-000000000001',
  '50000000-0000-0000-0000-000000000001', '2025-04-02')$$), '^P0001: .*is after today',
  'an end date later than today everywhere is refused');
select tst.sign_in('00000000-0000-0000-0000-00000000000c');
select matches(tst.err($$select public.tenancy_money_to_settle('10000000-0000-0000-0000-000000000001',
  '50000000-0000-0000-0000-000000000001', '2025-03-10')$$), '^42501: ', 'a non-member is refused');
reset role;

select * from finish();
rollback;

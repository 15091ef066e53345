-- Security deposit rules: balance, settling, no reopening, fixed fields.
begin;
select plan(13);

\ir support/common.sql

-- A transaction of the deposit, written as the client writes it.
create function tst.txn(kind text, amount bigint, reason text default null,
                        deposit uuid default '60000000-0000-0000-0000-000000000001') returns text language sql as $$
  select tst.err(format('insert into public.security_deposit_transactions (workspace_id, security_deposit_id, transaction_type,
    amount_minor_units, transaction_date, reason) values (%L, %L, %L, %s, %L, %L) returning *',
    '10000000-0000-0000-0000-000000000001', deposit, kind, amount, '2025-03-01', reason))
$$;

insert into auth.users (id, email, encrypted_password) values ('00000000-0000-0000-0000-00000000000a', 'owner@example.com', 'x');
insert into public.workspaces (id, name) values ('10000000-0000-0000-0000-000000000001', 'Deposit Rentals');
insert into public.workspace_members (workspace_id, profile_id, role)
values ('10000000-0000-0000-0000-000000000001', '00000000-0000-0000-0000-00000000000a', 'owner');
insert into public.properties (id, workspace_id, name)
values ('20000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', 'Lake View');
insert into public.units (id, workspace_id, property_id, label) values
  ('30000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', '20000000-0000-0000-0000-000000000001', 'U1'),
  ('30000000-0000-0000-0000-000000000002', '10000000-0000-0000-0000-000000000001', '20000000-0000-0000-0000-000000000001', 'U2');
insert into public.tenants (id, workspace_id, full_name)
values ('40000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', 'Asha');
insert into public.tenancies (id, workspace_id, unit_id, tenant_id, start_date, agreed_rent_minor_units, state, end_date) values
  ('50000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000001',
   '40000000-0000-0000-0000-000000000001', '2025-01-01', 1000000, 'active', null),
  ('50000000-0000-0000-0000-000000000002', '10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000002',
   '40000000-0000-0000-0000-000000000001', '2024-01-01', 1000000, 'ended', '2024-12-31');

set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000a');
insert into public.security_deposits (id, workspace_id, unit_id, tenancy_id, agreed_amount_minor_units) values
  ('60000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000001',
   '50000000-0000-0000-0000-000000000001', 1000000),
  ('60000000-0000-0000-0000-000000000002', '10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000002',
   '50000000-0000-0000-0000-000000000002', 0);

select is(tst.txn('received', 1000000), 'no error', 'a receipt is recorded');
select is(tst.txn('deduction', 300000, 'Broken window'), 'no error', 'a deduction within the balance is recorded');
select matches(tst.txn('refund', 700001), '^P0001: insufficient active refundable balance',
  'a refund above the refundable balance is refused');
select matches(tst.err($$update public.security_deposits set state = 'settled' where id = '60000000-0000-0000-0000-000000000001'$$),
  '^P0001: .*is still refundable', 'a deposit with a balance cannot be settled');
select is(tst.txn('refund', 700000), 'no error', 'a refund of exactly the balance is recorded');
select is(tst.err($$update public.security_deposits set state = 'settled' where id = '60000000-0000-0000-0000-000000000001'
  returning *$$), 'no error', 'a deposit at a balance of 0 is settled');
select ok((select state = 'settled' and settled_at is not null from public.security_deposits
           where id = '60000000-0000-0000-0000-000000000001'), 'the settled deposit records when it was settled');
select matches(tst.txn('received', 100), '^P0001: .*already settled', 'no transaction on a settled deposit');
select ok((select e like 'P0001: %cannot change once settled%' and e not like '%already settled%'
           from tst.err($$update public.security_deposits set state = 'active' where id = '60000000-0000-0000-0000-000000000001'$$) e),
  'a settled deposit cannot be reopened');
select is(tst.err($$update public.security_deposits set state = 'settled' where id = '60000000-0000-0000-0000-000000000002'
  returning *$$), 'no error', 'a deposit of an ended tenancy without transactions is settled at once');
select matches(tst.err($$update public.security_deposits set agreed_amount_minor_units = 5 where id = '60000000-0000-0000-0000-000000000002'$$),
  '^42501: ', 'the client cannot change the agreed amount');
reset role;
select matches(tst.err($$update public.security_deposits set agreed_amount_minor_units = 5 where id = '60000000-0000-0000-0000-000000000002'$$),
  '^P0001: .*is immutable', 'the agreed amount never changes');
select matches(tst.err($$update public.security_deposit_transactions set amount_minor_units = 1
  where security_deposit_id = '60000000-0000-0000-0000-000000000001' and transaction_type = 'received'$$),
  '^P0001: .*is immutable', 'a written transaction never changes');

select * from finish();
rollback;

-- The state changes the database refuses: a tenancy's state through the client's table access, an
-- ended tenancy made active again, a deposit recorded already settled, and the stamps of a deposit
-- transaction written by the client. The server functions still book their own changes.
begin;
select plan(24);

\ir support/common.sql

create or replace function public.business_today() returns date language sql stable as $$ select date '2025-03-15' $$;

-- The error of an update of one tenancy (1 to 4) as the current role.
create function tst.update_tenancy(n int, assignments text) returns text language sql as $$
  select tst.err(format('update public.tenancies set %s where id = %L', assignments,
                        '50000000-0000-0000-0000-00000000000' || n))
$$;
create function tst.state_of(n int) returns text language sql as $$
  select state || coalesce(' ' || end_date, '') from public.tenancies where id = ('50000000-0000-0000-0000-00000000000' || n)::uuid
$$;

insert into auth.users (id, email, encrypted_password) values ('00000000-0000-0000-0000-00000000000a', 'owner@example.com', 'x');
insert into public.workspaces (id, name) values ('10000000-0000-0000-0000-000000000001', 'State Rentals');
insert into public.workspace_members (workspace_id, profile_id, role)
values ('10000000-0000-0000-0000-000000000001', '00000000-0000-0000-0000-00000000000a', 'owner');
insert into public.properties (id, workspace_id, name)
values ('20000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', 'Lake View');
insert into public.units (id, workspace_id, property_id, label)
select ('30000000-0000-0000-0000-00000000000' || n)::uuid, '10000000-0000-0000-0000-000000000001',
       '20000000-0000-0000-0000-000000000001', 'U' || n from generate_series(1, 5) n;
insert into public.tenants (id, workspace_id, full_name)
values ('40000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', 'Asha');
-- 1 and 4 active, 2 ended, 3 upcoming.
insert into public.tenancies (id, workspace_id, unit_id, tenant_id, start_date, agreed_rent_minor_units, state, end_date)
select ('50000000-0000-0000-0000-00000000000' || n)::uuid, '10000000-0000-0000-0000-000000000001',
       ('30000000-0000-0000-0000-00000000000' || n)::uuid, '40000000-0000-0000-0000-000000000001', s, 1000000, st, e
from (values (1, date '2025-01-01', 'active', null::date), (2, '2024-01-01', 'ended', '2024-12-31'),
             (3, '2025-04-01', 'upcoming', null), (4, '2025-03-01', 'active', null)) v(n, s, st, e);

set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000a');

-- ---------------------------------------------------------------- tenancies through the client
select matches(tst.update_tenancy(1, $$state = 'ended'$$), '^P0001: an ended tenancy needs an end date',
  'the client cannot end a tenancy without an end date');
select matches(tst.update_tenancy(1, $$state = 'upcoming'$$), '^P0001: tenancy state can only change from active to ended',
  'the client cannot move an active tenancy to upcoming');
select matches(tst.update_tenancy(3, $$state = 'active'$$), '^P0001: tenancy state can only change from active to ended',
  'the client cannot make an upcoming tenancy active');
select is(tst.update_tenancy(1, $$state = 'ended', end_date = '2025-02-28'$$), 'no error',
  'the client ends an active tenancy with an end date');
select is(tst.state_of(1), 'ended 2025-02-28', 'the tenancy is ended on its end date');
select matches(tst.update_tenancy(1, $$state = 'active', end_date = null$$), '^P0001: tenancy .* has ended and cannot become active',
  'the tenancy it just ended cannot become active again');
select matches(tst.update_tenancy(2, $$state = 'active'$$), '^P0001: tenancy .* has ended and cannot become active',
  'an ended tenancy cannot become active again');
select matches(tst.update_tenancy(2, $$state = 'upcoming'$$), '^P0001: tenancy .* has ended and cannot become upcoming',
  'an ended tenancy cannot become upcoming');
select matches(tst.update_tenancy(2, $$end_date = null$$), '^P0001: an ended tenancy needs an end date',
  'the client cannot take the end date off an ended tenancy');
select is(tst.update_tenancy(2, $$planned_move_out_date = '2024-12-31'$$), 'no error',
  'other columns of an ended tenancy are written as before');
select is(tst.update_tenancy(4, $$planned_move_out_date = '2025-03-31'$$), 'no error',
  'an active tenancy''s planned move-out date is written as before');

-- ---------------------------------------------------------------- deposits through the client
select matches(tst.err($$insert into public.security_deposits (workspace_id, unit_id, tenancy_id, state) values
    ('10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000004', '50000000-0000-0000-0000-000000000004',
     'settled')$$), '^P0001: a security deposit is recorded active',
  'a deposit cannot be recorded already settled');
select matches(tst.err($$insert into public.security_deposits (workspace_id, unit_id, tenancy_id, settled_at) values
    ('10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000004', '50000000-0000-0000-0000-000000000004',
     now())$$), '^P0001: a security deposit is recorded active',
  'a deposit cannot be recorded with a settlement time');
insert into public.security_deposits (id, workspace_id, unit_id, tenancy_id, agreed_amount_minor_units) values
  ('60000000-0000-0000-0000-000000000004', '10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000004',
   '50000000-0000-0000-0000-000000000004', 500000);
select matches(tst.err($$insert into public.security_deposit_transactions (workspace_id, security_deposit_id,
    transaction_type, amount_minor_units, transaction_date, archived_at) values ('10000000-0000-0000-0000-000000000001',
    '60000000-0000-0000-0000-000000000004', 'received', 500000, '2025-03-01', now())$$), '^42501: ',
  'the client cannot record a deposit transaction already archived');
select matches(tst.err($$insert into public.security_deposit_transactions (workspace_id, security_deposit_id,
    transaction_type, amount_minor_units, transaction_date, created_at) values ('10000000-0000-0000-0000-000000000001',
    '60000000-0000-0000-0000-000000000004', 'received', 500000, '2025-03-01', '2020-01-01')$$), '^42501: ',
  'the client cannot choose a deposit transaction''s creation time');
select is(tst.err($$insert into public.security_deposit_transactions (workspace_id, security_deposit_id,
    transaction_type, amount_minor_units, transaction_date, reason) values ('10000000-0000-0000-0000-000000000001',
    '60000000-0000-0000-0000-000000000004', 'received', 500000, '2025-03-01', 'Cheque') returning *$$), 'no error',
  'the client records a deposit transaction as before');
select ok((select created_at > now() - interval '1 minute' and archived_at is null from public.security_deposit_transactions
           where security_deposit_id = '60000000-0000-0000-0000-000000000004'),
  'the transaction carries the stamps of the moment it was written');

-- ---------------------------------------------------------------- the settlement books its own changes
select is(tst.err($$select public.settle_tenancy_move_out('10000000-0000-0000-0000-000000000001',
    '50000000-0000-0000-0000-000000000004', '2025-03-10', '[]', '[]')$$), 'no error',
  'the settlement ends a tenancy and settles its deposit');
select is((select tst.state_of(4) || ' ' || d.state || ' ' || count(t.id) filter (where t.settlement_id is not null)
           from public.security_deposits d join public.security_deposit_transactions t on t.security_deposit_id = d.id
           where d.id = '60000000-0000-0000-0000-000000000004' group by d.state),
  'ended 2025-03-10 settled 1', 'the settled tenancy is ended and its deposit refunded and settled');
select matches(tst.update_tenancy(4, $$state = 'active', end_date = null$$), '^P0001: tenancy .* has ended and cannot become active',
  'a settled tenancy cannot become active again');
reset role;

-- ---------------------------------------------------------------- the owner of the tables
select matches(tst.update_tenancy(2, $$state = 'active', end_date = null$$), '^P0001: tenancy .* has ended and cannot become active',
  'not even the owner of the tables makes an ended tenancy active again');
select is(tst.update_tenancy(3, $$state = 'active'$$), 'no error',
  'a server-side change other than reopening is not limited to the client''s moves');
select matches(tst.err($$insert into public.security_deposits (workspace_id, unit_id, tenancy_id, state) values
    ('10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000003', '50000000-0000-0000-0000-000000000003',
     'settled')$$), '^P0001: a security deposit is recorded active',
  'no deposit is recorded already settled on the server side either');
select is(tst.state_of(3), 'active', 'the owner''s change was written');

select * from finish();
rollback;

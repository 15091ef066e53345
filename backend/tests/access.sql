-- Row-level security and grants: two users in two workspaces reach only their own rows; the
-- anonymous role reaches nothing; ledger tables are not writable directly.
begin;
select plan(31);

\ir support/common.sql

create function tst.tables() returns text[] language sql immutable as $$
  select array['workspaces', 'workspace_members', 'profiles', 'properties', 'units', 'tenants', 'tenancies',
    'rent_charges', 'other_charges', 'late_fee_rules', 'late_fee_charges', 'late_fee_adjustments', 'utility_configs',
    'utility_charges', 'payments', 'payment_allocations', 'payment_receipt_snapshots', 'security_deposits',
    'security_deposit_transactions', 'tenant_credits', 'tenant_credit_transactions']
$$;

-- The tables in which the current role sees at least one row that belongs to workspace ws.
create function tst.tables_with_rows_of(ws uuid) returns text[] language plpgsql as $$
declare
  t text;
  n bigint;
  seen text[] := '{}';
begin
  foreach t in array tst.tables() loop
    if t = 'workspaces' then
      execute 'select count(*) from public.workspaces where id = $1' into n using ws;
    elsif t = 'profiles' then
      execute 'select count(*) from public.profiles p where exists (select 1 from public.workspace_members m
               where m.profile_id = p.id and m.workspace_id = $1)' into n using ws;
    else
      execute format('select count(*) from public.%I where workspace_id = $1', t) into n using ws;
    end if;
    if n > 0 then seen := seen || t; end if;
  end loop;
  return seen;
end
$$;

-- The tables the current role may read at all (without an error).
create function tst.readable_tables() returns text[] language plpgsql as $$
declare
  t text;
  readable text[] := '{}';
begin
  foreach t in array tst.tables() loop
    begin
      execute format('select count(*) from public.%I', t);
      readable := readable || t;
    exception when insufficient_privilege then
      null;
    end;
  end loop;
  return readable;
end
$$;


insert into auth.users (id, email, encrypted_password) values
  ('00000000-0000-0000-0000-00000000000a', 'asha@example.com', 'x'),
  ('00000000-0000-0000-0000-00000000000b', 'bala@example.com', 'x');

-- ---------------------------------------------------------------- bootstrap
set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000a');
select set_config('tst.ws_a', (select id::text from public.bootstrap_workspace('Asha Rentals')), true);
select is((select name from public.workspaces where id = current_setting('tst.ws_a')::uuid), 'Asha Rentals',
  'bootstrap_workspace creates the workspace and its creator reads it');
select is((select role from public.workspace_members where workspace_id = current_setting('tst.ws_a')::uuid
           and profile_id = auth.uid()), 'owner', 'the creator is the owner');
select is((select id::text from public.bootstrap_workspace('Another name')), current_setting('tst.ws_a'),
  'a second call returns the workspace the user already has');
select matches(tst.err($$select public.bootstrap_workspace('   ')$$), '^P0001: a workspace name is required',
  'a blank workspace name is refused');
select tst.sign_in('00000000-0000-0000-0000-00000000000b');
select set_config('tst.ws_b', (select id::text from public.bootstrap_workspace('Bala Homes')), true);
select isnt(current_setting('tst.ws_b'), current_setting('tst.ws_a'), 'the second user gets a workspace of their own');
select set_config('request.jwt.claims', '{"role":"authenticated"}', true);
select matches(tst.err($$select public.bootstrap_workspace('Nobody')$$), '^P0001: .*requires an authenticated user',
  'bootstrap_workspace without a signed-in user is refused');
reset role;
set local role anon;
select matches(tst.err($$select public.bootstrap_workspace('Nobody')$$), '^42501: ',
  'the anonymous role cannot call bootstrap_workspace');
reset role;

-- ---------------------------------------------------------------- direct writes of a member
set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000a');
select is(tst.err(format($$
  insert into public.properties (id, workspace_id, name, type) values
    ('21000000-0000-0000-0000-000000000001', %1$L, 'Lake View', 'residential');
  insert into public.units (id, workspace_id, property_id, label, monthly_rent_minor_units) values
    ('31000000-0000-0000-0000-000000000001', %1$L, '21000000-0000-0000-0000-000000000001', 'A-101', 1250000);
  insert into public.tenants (id, workspace_id, full_name) values
    ('41000000-0000-0000-0000-000000000001', %1$L, 'Ravi Kumar')$$, current_setting('tst.ws_a'))),
  'no error', 'a member inserts properties, units and tenants');
select is(tst.err(format($$insert into public.tenancies (id, workspace_id, unit_id, tenant_id, start_date,
    agreed_rent_minor_units, state) values ('51000000-0000-0000-0000-000000000001', %L,
    '31000000-0000-0000-0000-000000000001', '41000000-0000-0000-0000-000000000001', '2025-01-05', 1250000, 'active')
  returning *$$, current_setting('tst.ws_a'))), 'no error', 'a member starts a tenancy and reads it back');
select is(tst.err(format($$
  insert into public.late_fee_rules (workspace_id, tenancy_id, fee_type, fee_value, grace_period_days)
    values (%1$L, '51000000-0000-0000-0000-000000000001', 'flat', 50000, 3);
  insert into public.utility_configs (workspace_id, unit_id, utility_type, billing_mode, default_rate_minor_units)
    values (%1$L, '31000000-0000-0000-0000-000000000001', 'electricity', 'metered', 850);
  insert into public.security_deposits (id, workspace_id, unit_id, tenancy_id, agreed_amount_minor_units)
    values ('61000000-0000-0000-0000-000000000001', %1$L, '31000000-0000-0000-0000-000000000001',
            '51000000-0000-0000-0000-000000000001', 2000000)$$, current_setting('tst.ws_a'))), 'no error', 'a member inserts late-fee rules, utility configurations and deposits');
select is(tst.err(format($$insert into public.security_deposit_transactions (workspace_id, security_deposit_id,
    transaction_type, amount_minor_units, transaction_date) values (%L, '61000000-0000-0000-0000-000000000001',
    'received', 2000000, '2025-01-05') returning *$$, current_setting('tst.ws_a'))), 'no error',
  'a member records a deposit transaction');
select is(tst.err($$update public.units set label = 'A-101 (top)', monthly_rent_minor_units = 1300000
  where id = '31000000-0000-0000-0000-000000000001'$$), 'no error', 'a member updates a unit');
select matches(tst.err(format($$update public.units set workspace_id = %L where id = '31000000-0000-0000-0000-000000000001'$$,
  current_setting('tst.ws_b'))), '^42501: ', 'a row cannot be moved to another workspace');
select matches(tst.err(format($$insert into public.rent_charges (workspace_id, tenancy_id, due_date, amount_minor_units)
  values (%L, '51000000-0000-0000-0000-000000000001', '2025-02-05', 100)$$, current_setting('tst.ws_a'))), '^42501: ',
  'rent charges are not written directly');
select matches(tst.err(format($$insert into public.payments (workspace_id, tenancy_id, amount_minor_units, method, paid_at)
  values (%L, '51000000-0000-0000-0000-000000000001', 100, 'cash', now())$$, current_setting('tst.ws_a'))), '^42501: ',
  'payments are not written directly');
select matches(tst.err($$delete from public.tenants where id = '41000000-0000-0000-0000-000000000001'$$), '^42501: ',
  'rows are not deleted');
reset role;

-- Ledger rows of workspace A, written as the functions would.
insert into public.charges (id, workspace_id, tenancy_id, charge_type, amount_minor_units) values
  ('81000000-0000-0000-0000-000000000001', current_setting('tst.ws_a')::uuid, '51000000-0000-0000-0000-000000000001', 'rent', 1250000),
  ('81000000-0000-0000-0000-000000000002', current_setting('tst.ws_a')::uuid, '51000000-0000-0000-0000-000000000001', 'other', 5000),
  ('81000000-0000-0000-0000-000000000003', current_setting('tst.ws_a')::uuid, '51000000-0000-0000-0000-000000000001', 'late_fee', 50000),
  ('81000000-0000-0000-0000-000000000004', current_setting('tst.ws_a')::uuid, '51000000-0000-0000-0000-000000000001', 'utility', 500);
insert into public.rent_charges (id, workspace_id, tenancy_id, charge_id, due_date, amount_minor_units) values
  ('91000000-0000-0000-0000-000000000001', current_setting('tst.ws_a')::uuid, '51000000-0000-0000-0000-000000000001',
   '81000000-0000-0000-0000-000000000001', '2025-01-05', 1250000);
insert into public.other_charges (workspace_id, tenancy_id, charge_id, description, amount_minor_units, charge_date) values
  (current_setting('tst.ws_a')::uuid, '51000000-0000-0000-0000-000000000001', '81000000-0000-0000-0000-000000000002',
   'Key', 5000, '2025-01-06');
insert into public.late_fee_charges (id, workspace_id, tenancy_id, charge_id, source_rent_charge_id, amount_minor_units) values
  ('92000000-0000-0000-0000-000000000001', current_setting('tst.ws_a')::uuid, '51000000-0000-0000-0000-000000000001',
   '81000000-0000-0000-0000-000000000003', '91000000-0000-0000-0000-000000000001', 50000);
insert into public.late_fee_adjustments (workspace_id, late_fee_charge_id, reason_code, reason) values
  (current_setting('tst.ws_a')::uuid, '92000000-0000-0000-0000-000000000001', 'waived', 'Goodwill');
insert into public.utility_charges (workspace_id, unit_id, tenancy_id, utility_type, billing_mode, period_start, period_end,
    fixed_charge_minor_units, total_amount_minor_units, status, charge_id) values
  (current_setting('tst.ws_a')::uuid, '31000000-0000-0000-0000-000000000001', '51000000-0000-0000-0000-000000000001',
   'water', 'fixed', '2025-01-01', '2025-01-31', 500, 500, 'unpaid', '81000000-0000-0000-0000-000000000004');
insert into public.payments (id, workspace_id, tenancy_id, amount_minor_units, method, paid_at) values
  ('93000000-0000-0000-0000-000000000001', current_setting('tst.ws_a')::uuid, '51000000-0000-0000-0000-000000000001',
   1000, 'cash', '2025-01-07 10:00');
insert into public.payment_allocations (workspace_id, payment_id, rent_charge_id, amount_minor_units) values
  (current_setting('tst.ws_a')::uuid, '93000000-0000-0000-0000-000000000001', '91000000-0000-0000-0000-000000000001', 1000);
insert into public.payment_receipt_snapshots (workspace_id, payment_id, receipt_number, tenant_name, property_name,
    unit_label, workspace_name) values
  (current_setting('tst.ws_a')::uuid, '93000000-0000-0000-0000-000000000001', 'RCT-2025-000001', 'Ravi Kumar',
   'Lake View', 'A-101', 'Asha Rentals');
insert into public.tenant_credits (id, workspace_id, tenancy_id) values
  ('94000000-0000-0000-0000-000000000001', current_setting('tst.ws_a')::uuid, '51000000-0000-0000-0000-000000000001');
insert into public.tenant_credit_transactions (workspace_id, tenant_credit_id, transaction_type, amount_minor_units,
    transaction_date) values
  (current_setting('tst.ws_a')::uuid, '94000000-0000-0000-0000-000000000001', 'issued', 700, '2025-01-08');

-- ---------------------------------------------------------------- what each user sees
set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000a');
select is(tst.tables_with_rows_of(current_setting('tst.ws_a')::uuid), tst.tables(),
  'the member reads the rows of every table of their workspace');
select is(tst.tables_with_rows_of(current_setting('tst.ws_b')::uuid), '{}'::text[],
  'the first user reads nothing of the second user''s workspace');

select tst.sign_in('00000000-0000-0000-0000-00000000000b');
select is(tst.tables_with_rows_of(current_setting('tst.ws_a')::uuid), '{}'::text[],
  'the second user reads nothing of the first user''s workspace through any table');
select is(public.property_in_workspace('21000000-0000-0000-0000-000000000001', current_setting('tst.ws_a')::uuid), false,
  'the policy helpers tell a non-member nothing about another workspace''s rows');
select is((select count(*)::int from public.workspaces), 1, 'the second user sees only their own workspace');
select is((select count(*)::int from public.profiles), 1, 'the second user sees only their own profile');
select matches(tst.err(format($$insert into public.properties (workspace_id, name) values (%L, 'Intruder')$$,
  current_setting('tst.ws_a'))), '^42501: ', 'a non-member cannot insert into another workspace');
select matches(tst.err(format($$insert into public.units (workspace_id, property_id, label) values
  (%L, '21000000-0000-0000-0000-000000000001', 'B-1')$$, current_setting('tst.ws_b'))), '^42501: ',
  'a unit cannot be attached to another workspace''s property');
select matches(tst.err(format($$insert into public.security_deposit_transactions (workspace_id, security_deposit_id,
    transaction_type, amount_minor_units, transaction_date) values (%L, '61000000-0000-0000-0000-000000000001',
    'received', 100, '2025-01-05')$$, current_setting('tst.ws_b'))), '^42501: ',
  'a deposit transaction cannot be attached to another workspace''s deposit');
update public.properties set name = 'Taken' where id = '21000000-0000-0000-0000-000000000001';
update public.tenancies set state = 'ended', end_date = '2025-06-01' where id = '51000000-0000-0000-0000-000000000001';
reset role;
select is((select name from public.properties where id = '21000000-0000-0000-0000-000000000001'), 'Lake View',
  'a non-member''s update of another workspace''s property changes nothing');
select is((select state from public.tenancies where id = '51000000-0000-0000-0000-000000000001'), 'active',
  'a non-member''s update of another workspace''s tenancy changes nothing');

set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000b');
select is((select id::text from public.bootstrap_workspace('Asha Rentals')), current_setting('tst.ws_b'),
  'bootstrap_workspace never hands out another user''s workspace');
reset role;

-- ---------------------------------------------------------------- the anonymous role
set local role anon;
select is(tst.readable_tables(), '{}'::text[], 'the anonymous role can read no table');
select matches(tst.err($$insert into public.properties (workspace_id, name) values (gen_random_uuid(), 'x')$$), '^42501: ',
  'the anonymous role can write no table');
reset role;

-- A signed-in request whose user has no membership sees nothing either.
set local role authenticated;
select set_config('request.jwt.claims', json_build_object('sub', gen_random_uuid(), 'role', 'authenticated')::text, true);
select is(tst.tables_with_rows_of(current_setting('tst.ws_a')::uuid), '{}'::text[],
  'a user without a membership reads nothing');
reset role;

select * from finish();
rollback;

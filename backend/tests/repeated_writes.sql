-- Every write the client makes, sent again with its key, is booked once and answered with what was
-- booked; a key booked with other values is refused; callers that send no key book as before.
begin;
select plan(39);

\ir support/common.sql

create or replace function public.business_today() returns date language sql stable as $$ select date '2025-03-15' $$;

select tst.workspace_with_units('Key Rentals', 3);
insert into auth.users (id, email, encrypted_password) values ('00000000-0000-0000-0000-00000000000c', 'stranger@example.com', 'x');
insert into public.tenancies (id, workspace_id, unit_id, tenant_id, start_date, agreed_rent_minor_units)
values ('50000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000001',
        '40000000-0000-0000-0000-000000000001', '2025-01-01', 1000000);
insert into public.security_deposits (id, workspace_id, unit_id, tenancy_id, agreed_amount_minor_units)
values ('60000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000001',
        '50000000-0000-0000-0000-000000000001', 500000);
insert into public.security_deposit_transactions (workspace_id, security_deposit_id, transaction_type, amount_minor_units,
                                                  transaction_date)
values ('10000000-0000-0000-0000-000000000001', '60000000-0000-0000-0000-000000000001', 'received', 500000, '2025-01-01');
-- A late fee on January's rent, to waive.
insert into public.charges (id, workspace_id, tenancy_id, charge_type, amount_minor_units) values
  ('c0000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', '50000000-0000-0000-0000-000000000001', 'rent', 1000000),
  ('c0000000-0000-0000-0000-000000000002', '10000000-0000-0000-0000-000000000001', '50000000-0000-0000-0000-000000000001', 'late_fee', 50000);
insert into public.rent_charges (id, workspace_id, tenancy_id, charge_id, due_date, amount_minor_units, status)
values ('d0000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', '50000000-0000-0000-0000-000000000001',
        'c0000000-0000-0000-0000-000000000001', '2025-01-01', 1000000, 'pending');
insert into public.late_fee_charges (id, workspace_id, tenancy_id, charge_id, source_rent_charge_id, amount_minor_units, status)
values ('e0000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', '50000000-0000-0000-0000-000000000001',
        'c0000000-0000-0000-0000-000000000002', 'd0000000-0000-0000-0000-000000000001', 50000, 'unpaid');

-- The row a call returns, without its stamps, to compare two answers.
create function tst.answer(stmt text) returns jsonb language plpgsql as $$
declare
  result jsonb;
begin
  execute format('select to_jsonb(r) - ''created_at'' - ''updated_at'' - ''settled_at'' from (%s) r', stmt) into result;
  return result;
end
$$;

-- ---------------------------------------------------------------- booking functions
create function tst.rent_charge(amount bigint) returns text language sql as $$
  select format($q$select * from public.create_rent_charge('10000000-0000-0000-0000-000000000001',
    '50000000-0000-0000-0000-000000000001', '2025-02-01', %s, 'a1000000-0000-0000-0000-000000000001')$q$, amount)
$$;

create function tst.other_charge(description text) returns text language sql as $$
  select format($q$select * from public.create_other_charge('10000000-0000-0000-0000-000000000001',
    '50000000-0000-0000-0000-000000000001', %L, 120000, '2025-03-10', 'a2000000-0000-0000-0000-000000000001')$q$, description)
$$;

create function tst.utility_bill(total bigint) returns text language sql as $$
  select format($q$select * from public.create_utility_charge('10000000-0000-0000-0000-000000000001',
    '30000000-0000-0000-0000-000000000001', '50000000-0000-0000-0000-000000000001', 'water', 'fixed', '2025-02-01',
    '2025-02-28', null, null, null, %s, %s, 'a3000000-0000-0000-0000-000000000001')$q$, total, total)
$$;

create function tst.waive(reason text) returns text language sql as $$
  select format($q$select * from public.waive_late_fee_charge('10000000-0000-0000-0000-000000000001',
    'e0000000-0000-0000-0000-000000000001', 'waived', %L, 'a4000000-0000-0000-0000-000000000001')$q$, reason)
$$;

-- The insert the data interface makes of a row sent with resolution=ignore-duplicates: the ids of the
-- rows it inserted.
create function tst.insert_ignoring_duplicates(tbl text, row_values jsonb) returns text language plpgsql as $$
declare
  cols text := (select string_agg(quote_ident(k), ', ') from jsonb_object_keys(row_values) k);
  inserted text;
begin
  execute format('with w as (insert into public.%I (%s) select %s from jsonb_populate_record(null::public.%I, $1) '
                 'on conflict (id) do nothing returning id) select coalesce(string_agg(id::text, '',''), ''none'') from w',
                 tbl, cols, cols, tbl)
  into inserted using row_values;
  return inserted;
exception when others then
  return sqlstate || ': ' || sqlerrm;
end
$$;

create function tst.settle(settlement_key uuid, amount bigint, move_out date default '2025-03-15') returns text
language sql as $$
  select format($q$select * from public.settle_tenancy_move_out('10000000-0000-0000-0000-000000000001',
    '50000000-0000-0000-0000-000000000001', %L, '[]', %L, %L)$q$, move_out,
    jsonb_build_array(jsonb_build_object('is_current_cycle', false, 'charge_id', 'c0000000-0000-0000-0000-000000000001',
                                         'amount_minor_units', amount),
                      jsonb_build_object('is_current_cycle', false, 'charge_id', null, 'amount_minor_units', 0)),
    settlement_key)
$$;

set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000a');

-- ---------------------------------------------------------------- booking functions
select is(tst.answer(tst.rent_charge(1000000)) ->> 'id', 'a1000000-0000-0000-0000-000000000001',
  'a rent charge is booked under its key, which is its id');
select is(tst.answer(tst.rent_charge(1000000)), tst.answer('select * from public.rent_charges where id = ''a1000000-0000-0000-0000-000000000001'''),
  'the same rent charge sent again is answered with the charge booked');
select is((select count(*)::int from public.rent_charges where due_date = '2025-02-01'), 1, 'one rent charge for the key');
select matches(tst.err(tst.rent_charge(1000100)), '^P0001: request key .* was already used for a different rent_charges row',
  'the key of a rent charge with another amount is refused');
select is(tst.err($$select public.create_rent_charge(p_workspace_id => '10000000-0000-0000-0000-000000000001',
    p_tenancy_id => '50000000-0000-0000-0000-000000000001', p_due_date => '2025-02-01', p_amount_minor_units => 5000)$$),
  'no error', 'a rent charge sent with the earlier named parameters is booked as before');

select is(tst.answer(tst.other_charge(' Broken window pane ')) ->> 'description', 'Broken window pane',
  'an other charge is booked under its key');
select is(tst.answer(tst.other_charge('Broken window pane')),
  tst.answer('select * from public.other_charges where id = ''a2000000-0000-0000-0000-000000000001'''),
  'the same other charge sent again (its description trimmed alike) is answered with the charge booked');
select is((select count(*)::int from public.other_charges), 1, 'one other charge for the key');
select matches(tst.err(tst.other_charge('Broken door')), '^P0001: request key .* was already used for a different other_charges row',
  'the key of another charge is refused');

select is(tst.answer(tst.utility_bill(50000)) ->> 'id', 'a3000000-0000-0000-0000-000000000001',
  'a utility bill is booked under its key');
select is(tst.answer(tst.utility_bill(50000)),
  tst.answer('select * from public.utility_charges where id = ''a3000000-0000-0000-0000-000000000001'''),
  'the same bill sent again is answered with the bill booked, not refused as a second bill of its period');
select is((select count(*)::int from public.utility_charges), 1, 'one bill for the key');
select matches(tst.err(tst.utility_bill(60000)), '^P0001: request key .* was already used for a different utility_charges row',
  'the key of a bill of another total is refused');

select is(tst.answer(tst.waive('Paid late by the bank')) ->> 'id', 'a4000000-0000-0000-0000-000000000001',
  'a waiver is booked under its key');
select is(tst.answer(tst.waive('Paid late by the bank')),
  tst.answer('select * from public.late_fee_adjustments where id = ''a4000000-0000-0000-0000-000000000001'''),
  'the same waiver sent again is answered with the waiver booked, not refused as an adjusted fee');
select matches(tst.err(tst.waive('Another reason')), '^P0001: request key .* was already used for a different late_fee_adjustments row',
  'the key of a waiver with another reason is refused');
select matches(tst.err($$select public.waive_late_fee_charge('10000000-0000-0000-0000-000000000001',
    'e0000000-0000-0000-0000-000000000001', 'waived', 'Paid late by the bank')$$), '^P0001: .*already been adjusted',
  'a second waiver without a key is refused as before');


-- ---------------------------------------------------------------- rows inserted through the data interface
create temp table sent (tbl text, row_values jsonb, changed jsonb, ord serial) on commit drop;
insert into sent (tbl, row_values, changed) values
  ('properties', '{"id": "b1000000-0000-0000-0000-000000000001", "workspace_id": "10000000-0000-0000-0000-000000000001",
    "name": "Hill Side", "type": "residential", "location": null}', '{"name": "Hill Top"}'),
  ('units', '{"id": "b2000000-0000-0000-0000-000000000001", "workspace_id": "10000000-0000-0000-0000-000000000001",
    "property_id": "20000000-0000-0000-0000-000000000001", "label": "U9", "monthly_rent_minor_units": 800000}',
   '{"monthly_rent_minor_units": 900000}'),
  ('tenants', '{"id": "b3000000-0000-0000-0000-000000000001", "workspace_id": "10000000-0000-0000-0000-000000000001",
    "full_name": "Ravi Kumar", "phone": "98450 00000"}', '{"phone": null}'),
  ('tenancies', '{"id": "b4000000-0000-0000-0000-000000000001", "workspace_id": "10000000-0000-0000-0000-000000000001",
    "unit_id": "30000000-0000-0000-0000-000000000002", "tenant_id": "40000000-0000-0000-0000-000000000002",
    "start_date": "2025-03-01", "agreed_rent_minor_units": 900000, "state": "active"}', '{"due_day": 5}'),
  ('late_fee_rules', '{"id": "b5000000-0000-0000-0000-000000000001", "workspace_id": "10000000-0000-0000-0000-000000000001",
    "tenancy_id": "50000000-0000-0000-0000-000000000001", "fee_type": "flat", "fee_value": 50000, "grace_period_days": 5,
    "cap_minor_units": null}', '{"grace_period_days": 7}'),
  ('utility_configs', '{"id": "b6000000-0000-0000-0000-000000000001", "workspace_id": "10000000-0000-0000-0000-000000000001",
    "unit_id": "30000000-0000-0000-0000-000000000001", "utility_type": "electricity", "billing_mode": "metered",
    "meter_number": "M-1", "default_rate_minor_units": 800, "default_fixed_charge_minor_units": null,
    "auto_bill_start_date": null}', '{"default_rate_minor_units": 850}'),
  ('security_deposits', '{"id": "b7000000-0000-0000-0000-000000000001", "workspace_id": "10000000-0000-0000-0000-000000000001",
    "unit_id": "30000000-0000-0000-0000-000000000002", "tenancy_id": "b4000000-0000-0000-0000-000000000001",
    "agreed_amount_minor_units": 200000}', '{"agreed_amount_minor_units": 300000}'),
  -- The refund of the whole balance: sent again, it would be more than the balance left.
  ('security_deposit_transactions', '{"id": "b8000000-0000-0000-0000-000000000001",
    "workspace_id": "10000000-0000-0000-0000-000000000001", "security_deposit_id": "60000000-0000-0000-0000-000000000001",
    "transaction_type": "refund", "amount_minor_units": 500000, "transaction_date": "2025-03-01", "reason": null}',
   '{"reason": "Returned"}');

select is(array(select tst.insert_ignoring_duplicates(tbl, row_values) from sent order by ord),
  array(select row_values ->> 'id' from sent order by ord), 'each row is inserted with the id the client made');
select is(array(select tst.insert_ignoring_duplicates(tbl, row_values) from sent order by ord),
  array(select 'none' from sent order by ord),
  'each row sent again is skipped: not refused by the one-active-tenancy index or the deposit''s balance');
select is(array(select tst.insert_ignoring_duplicates(tbl, row_values || changed)
                        ~ ('^P0001: request key .* was already used for a different ' || tbl || ' row') from sent order by ord),
  array(select true from sent order by ord), 'each key sent with other values is refused');
select is((select count(*)::int from public.tenancies where unit_id = '30000000-0000-0000-0000-000000000002'), 1,
  'the tenancy is stored once');
select is((select count(*)::int from public.security_deposit_transactions
           where security_deposit_id = '60000000-0000-0000-0000-000000000001' and transaction_type = 'refund'), 1,
  'the refund is stored once');
select is(tst.err($$insert into public.tenants (workspace_id, full_name) values ('10000000-0000-0000-0000-000000000001', 'Meera')$$),
  'no error', 'a row sent without an id is inserted as before');
select matches(tst.err($$insert into public.tenancies (workspace_id, unit_id, tenant_id, start_date, agreed_rent_minor_units,
    state) values ('10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000002',
    '40000000-0000-0000-0000-000000000003', '2025-03-01', 900000, 'active')$$), '^23505: ',
  'a second tenancy of the unit under a new key is still refused');

select tst.sign_in('00000000-0000-0000-0000-00000000000c');
select matches(tst.insert_ignoring_duplicates('properties', (select row_values from sent where tbl = 'properties')),
  '^42501: ', 'a stranger sending a member''s row is refused by the permission rules');
select tst.sign_in('00000000-0000-0000-0000-00000000000a');

-- ---------------------------------------------------------------- the move-out settlement
-- Give the deposit back its balance, which the refund above took.
reset role;
select is((select string_agg(charge_type || ' ' || n, ', ' order by charge_type)
           from (select charge_type, count(*) as n from public.charges group by charge_type) c),
  'late_fee 1, other 1, rent 3, utility 1', 'each charge booked under a key has one ledger charge');
delete from public.security_deposit_transactions where id = 'b8000000-0000-0000-0000-000000000001';
set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000a');

create temp table first_settlement on commit drop as
  select tst.answer(tst.settle('a5000000-0000-0000-0000-000000000001', 300000)) as answer;
select is((select answer ->> 'deposit_applied_minor_units' from first_settlement), '300000', 'a settlement is booked under its key');
select is(tst.answer(tst.settle('a5000000-0000-0000-0000-000000000001', 300000)), (select answer from first_settlement),
  'the same settlement sent again is answered with the settlement booked');
select is(tst.answer(tst.settle(null, 300000)), (select answer from first_settlement),
  'settling again with the same move-out date and allocation, without the key, returns the booked settlement');
select is((select count(*)::int || '|' || (select count(*) from public.security_deposit_transactions
                                          where transaction_type = 'deduction')
           from public.tenancy_settlements), '1|1', 'it is booked once');
select matches(tst.err(tst.settle('a5000000-0000-0000-0000-000000000001', 200000)),
  '^P0001: settlement key .* was already used for a different settlement', 'the key with another allocation is refused');
select matches(tst.err(tst.settle(null, 300000, '2025-03-14')), '^P0001: .*already been settled',
  'a settlement of other figures is refused as before');
select is((select answer ->> 'id' from first_settlement), (select id::text from public.tenancy_settlements),
  'a member reads the booked settlement');
select tst.sign_in('00000000-0000-0000-0000-00000000000c');
select is((select count(*)::int from public.tenancy_settlements), 0, 'a stranger reads no settlement');
select tst.sign_in('00000000-0000-0000-0000-00000000000a');

-- ---------------------------------------------------------------- the catalog
reset role;
select is((select string_agg(p.proname || '/' || p.pronargs, ',' order by p.proname) from pg_proc p
           where p.pronamespace = 'public'::regnamespace
             and p.proname in ('create_rent_charge', 'create_other_charge', 'create_utility_charge', 'waive_late_fee_charge',
                               'settle_tenancy_move_out')),
  'create_other_charge/6,create_rent_charge/5,create_utility_charge/13,settle_tenancy_move_out/6,waive_late_fee_charge/5',
  'each booking function has one signature, its key last');
select is(array(select f from unnest(array['public.book_tenancy_move_out(uuid, uuid, date, jsonb, jsonb)',
                                           'public.row_booked_under_key(regclass, uuid, jsonb)',
                                           'public.settlement_request_lines(jsonb)']) f
                where has_function_privilege('authenticated', f, 'execute')), '{}'::text[],
  'the booking body and the key helpers are not the client''s to call');
select is(array(select f from unnest(array['public.create_rent_charge(uuid, uuid, date, bigint, uuid)',
                                           'public.settle_tenancy_move_out(uuid, uuid, date, jsonb, jsonb, uuid)']) f
                where has_function_privilege('anon', f, 'execute')), '{}'::text[], 'nor anybody''s signed out');
select is(public.settlement_request_lines('[{"is_current_cycle": true, "charge_id": "x", "amount_minor_units": 5},
    {"charge_id": "y", "amount_minor_units": 0}, {"charge_id": "z", "amount_minor_units": 7}]'),
  '[{"is_current_cycle": true, "charge_id": null, "amount_minor_units": 5},
    {"is_current_cycle": false, "charge_id": "z", "amount_minor_units": 7}]'::jsonb,
  'a settlement is told by its lines above 0, the current cycle''s without a charge');
select is(public.settlement_request_lines('{"not": "a list"}'), null, 'a payload that is no list names no settlement');

select * from finish();
rollback;

-- A row points only at rows of its own workspace: the client's direct writes and the writes of
-- server functions (here: the superuser, who passes no permission rule) are refused alike.
begin;
select plan(22);

\ir support/common.sql

create or replace function public.business_today() returns date language sql stable as $$ select date '2025-03-15' $$;

insert into auth.users (id, email, encrypted_password) values
  ('00000000-0000-0000-0000-00000000000a', 'asha@example.com', 'x'),
  ('00000000-0000-0000-0000-00000000000b', 'bala@example.com', 'x');

-- Workspace A (Asha's) and workspace B (Bala's), each with a property, a unit, a tenant, a tenancy,
-- a rent charge, a payment, a deposit and a settlement.
create function tst.seed(n int, ws uuid, member uuid) returns void language plpgsql as $$
declare
  p text := n::text;
begin
  insert into public.workspaces (id, name) values (ws, 'Workspace ' || p);
  insert into public.workspace_members (workspace_id, profile_id, role) values (ws, member, 'owner');
  insert into public.properties (id, workspace_id, name) values (('20000000-0000-0000-0000-00000000000' || p)::uuid, ws, 'P');
  insert into public.units (id, workspace_id, property_id, label)
  values (('30000000-0000-0000-0000-00000000000' || p)::uuid, ws, ('20000000-0000-0000-0000-00000000000' || p)::uuid, 'U');
  insert into public.tenants (id, workspace_id, full_name) values (('40000000-0000-0000-0000-00000000000' || p)::uuid, ws, 'T');
  insert into public.tenancies (id, workspace_id, unit_id, tenant_id, start_date, agreed_rent_minor_units)
  values (('50000000-0000-0000-0000-00000000000' || p)::uuid, ws, ('30000000-0000-0000-0000-00000000000' || p)::uuid,
          ('40000000-0000-0000-0000-00000000000' || p)::uuid, '2025-01-01', 1000000);
  insert into public.charges (id, workspace_id, tenancy_id, charge_type, amount_minor_units)
  values (('60000000-0000-0000-0000-00000000000' || p)::uuid, ws, ('50000000-0000-0000-0000-00000000000' || p)::uuid, 'rent', 1000000);
  insert into public.rent_charges (id, workspace_id, tenancy_id, charge_id, due_date, amount_minor_units)
  values (('70000000-0000-0000-0000-00000000000' || p)::uuid, ws, ('50000000-0000-0000-0000-00000000000' || p)::uuid,
          ('60000000-0000-0000-0000-00000000000' || p)::uuid, '2025-01-01', 1000000);
  insert into public.payments (id, workspace_id, tenancy_id, amount_minor_units, method, paid_at)
  values (('80000000-0000-0000-0000-00000000000' || p)::uuid, ws, ('50000000-0000-0000-0000-00000000000' || p)::uuid, 100, 'cash', '2025-01-02');
  insert into public.security_deposits (id, workspace_id, unit_id, tenancy_id)
  values (('90000000-0000-0000-0000-00000000000' || p)::uuid, ws, ('30000000-0000-0000-0000-00000000000' || p)::uuid,
          ('50000000-0000-0000-0000-00000000000' || p)::uuid);
  insert into public.tenancy_settlements (id, workspace_id, tenancy_id, move_out_date, settled_by)
  values (('a0000000-0000-0000-0000-00000000000' || p)::uuid, ws, ('50000000-0000-0000-0000-00000000000' || p)::uuid,
          '2025-03-01', member);
end
$$;
select tst.seed(1, '10000000-0000-0000-0000-000000000001', '00000000-0000-0000-0000-00000000000a');
select tst.seed(2, '10000000-0000-0000-0000-000000000002', '00000000-0000-0000-0000-00000000000b');

-- ---------------------------------------------------------------- the catalog
-- Every foreign key between two workspace tables carries the workspace, except the two that tie a
-- row's tenancy to the row's unit (the unit's own key carries the workspace).
select is(array(
  select k.conrelid::regclass::text || '.' || k.conname
  from pg_constraint k
  where k.contype = 'f' and k.connamespace = 'public'::regnamespace
    and exists (select 1 from pg_attribute a where a.attrelid = k.conrelid and a.attname = 'workspace_id')
    and exists (select 1 from pg_attribute a where a.attrelid = k.confrelid and a.attname = 'workspace_id')
    and k.conname not in ('utility_charges_tenancy_unit_fkey', 'security_deposits_tenancy_unit_fkey')
    and not ((select attname from pg_attribute where attrelid = k.conrelid and attnum = k.conkey[1]) = 'workspace_id'
             and (select attname from pg_attribute where attrelid = k.confrelid and attnum = k.confkey[1]) = 'workspace_id')
  order by 1), '{}'::text[], 'every reference between workspace tables carries the workspace');
select is((select count(*)::int from pg_constraint where connamespace = 'public'::regnamespace and contype = 'f'
           and not convalidated), 0, 'every reference holds for every stored row');
select is((select count(*)::int from pg_constraint where conrelid = 'public.units'::regclass and contype = 'f'
           and confrelid = 'public.properties'::regclass), 1, 'a unit has one foreign key to its property, so embeds resolve');

-- ---------------------------------------------------------------- direct writes of a member of A
set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000a');
select matches(tst.err($$insert into public.security_deposit_transactions (workspace_id, security_deposit_id,
    transaction_type, amount_minor_units, transaction_date, settlement_id) values ('10000000-0000-0000-0000-000000000001',
    '90000000-0000-0000-0000-000000000001', 'received', 100, '2025-01-05', 'a0000000-0000-0000-0000-000000000002')$$),
  '^23503: .*security_deposit_transactions_settlement_id_fkey',
  'a deposit transaction cannot name another workspace''s settlement');
select is(tst.err($$insert into public.security_deposit_transactions (workspace_id, security_deposit_id,
    transaction_type, amount_minor_units, transaction_date, settlement_id) values ('10000000-0000-0000-0000-000000000001',
    '90000000-0000-0000-0000-000000000001', 'received', 100, '2025-01-05', 'a0000000-0000-0000-0000-000000000001')$$),
  'no error', 'a deposit transaction may name its own workspace''s settlement');
select matches(tst.err($$insert into public.security_deposits (workspace_id, unit_id, tenancy_id) values
    ('10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000001', '50000000-0000-0000-0000-000000000002')$$),
  '^(42501|23503): ', 'a deposit cannot name another workspace''s tenancy');
reset role;

-- ---------------------------------------------------------------- writes that pass no permission rule
-- Each statement writes a row of workspace A that points at a row of workspace B.
create function tst.cross_write(stmt text) returns text language sql as $$
  select tst.err(replace(replace(stmt, ':A', '''10000000-0000-0000-0000-000000000001'''), ':B2', '2'''))
$$;
select matches(tst.cross_write($$insert into public.units (workspace_id, property_id, label)
  values (:A, '20000000-0000-0000-0000-00000000000:B2, 'X')$$), '^23503: .*units_property_id_fkey', 'unit → property');
select matches(tst.cross_write($$insert into public.tenancies (workspace_id, unit_id, tenant_id, start_date, agreed_rent_minor_units, state)
  values (:A, '30000000-0000-0000-0000-00000000000:B2, '40000000-0000-0000-0000-000000000001', '2025-01-01', 1, 'ended')$$),
  '^23503: .*tenancies_unit_id_fkey', 'tenancy → unit');
select matches(tst.cross_write($$insert into public.tenancies (workspace_id, unit_id, tenant_id, start_date, agreed_rent_minor_units, state)
  values (:A, '30000000-0000-0000-0000-000000000001', '40000000-0000-0000-0000-00000000000:B2, '2025-01-01', 1, 'ended')$$),
  '^23503: .*tenancies_tenant_id_fkey', 'tenancy → tenant');
select matches(tst.cross_write($$insert into public.charges (workspace_id, tenancy_id, charge_type, amount_minor_units)
  values (:A, '50000000-0000-0000-0000-00000000000:B2, 'other', 1)$$), '^23503: .*charges_tenancy_id_fkey', 'ledger charge → tenancy');
select matches(tst.cross_write($$insert into public.other_charges (workspace_id, tenancy_id, charge_id, description,
    amount_minor_units, charge_date)
  values (:A, '50000000-0000-0000-0000-000000000001', '60000000-0000-0000-0000-00000000000:B2, 'Key', 1, '2025-02-01')$$),
  '^23503: .*other_charges_charge_id_fkey', 'other charge → ledger charge');
select matches(tst.cross_write($$insert into public.late_fee_charges (workspace_id, tenancy_id, charge_id, source_rent_charge_id, amount_minor_units)
  values (:A, '50000000-0000-0000-0000-000000000001', '60000000-0000-0000-0000-000000000001', '70000000-0000-0000-0000-00000000000:B2, 1)$$),
  '^23503: .*late_fee_charges_source_rent_charge_id_fkey', 'late fee → rent charge');
select matches(tst.cross_write($$insert into public.payment_allocations (workspace_id, payment_id, rent_charge_id, amount_minor_units)
  values (:A, '80000000-0000-0000-0000-000000000001', '70000000-0000-0000-0000-00000000000:B2, 1)$$),
  '^23503: .*payment_allocations_rent_charge_id_fkey', 'allocation → rent charge');
select matches(tst.cross_write($$insert into public.payment_allocations (workspace_id, payment_id, charge_id, amount_minor_units)
  values (:A, '80000000-0000-0000-0000-00000000000:B2, '60000000-0000-0000-0000-000000000001', 1)$$),
  '^23503: .*payment_allocations_payment_id_fkey', 'allocation → payment');
select matches(tst.cross_write($$insert into public.payment_receipt_snapshots (workspace_id, payment_id, receipt_number,
    tenant_name, property_name, unit_label, workspace_name)
  values (:A, '80000000-0000-0000-0000-00000000000:B2, 'R-1', 't', 'p', 'u', 'w')$$),
  '^23503: .*payment_receipt_snapshots_payment_id_fkey', 'receipt → payment');
select matches(tst.cross_write($$insert into public.utility_charges (workspace_id, unit_id, utility_type, billing_mode,
    period_start, period_end, fixed_charge_minor_units, total_amount_minor_units)
  values (:A, '30000000-0000-0000-0000-00000000000:B2, 'water', 'fixed', '2025-01-01', '2025-01-31', 1, 1)$$),
  '^23503: .*utility_charges_unit_id_fkey', 'utility bill → unit');
select matches(tst.cross_write($$insert into public.utility_charges (workspace_id, unit_id, tenancy_id, utility_type, billing_mode,
    period_start, period_end, fixed_charge_minor_units, total_amount_minor_units)
  values (:A, '30000000-0000-0000-0000-000000000001', '50000000-0000-0000-0000-00000000000:B2, 'water', 'fixed',
          '2025-01-01', '2025-01-31', 1, 1)$$),
  '^23503: ', 'utility bill → tenancy (through its unit)');
select matches(tst.cross_write($$insert into public.tenancy_settlement_charges (workspace_id, settlement_id, category, description, amount_minor_units)
  values (:A, 'a0000000-0000-0000-0000-00000000000:B2, 'Rent', 'x', 1)$$),
  '^23503: .*tenancy_settlement_charges_settlement_id_fkey', 'statement line → settlement');
select matches(tst.cross_write($$insert into public.tenant_credits (workspace_id, tenancy_id, settlement_id)
  values (:A, '50000000-0000-0000-0000-000000000001', 'a0000000-0000-0000-0000-00000000000:B2)$$),
  '^23503: .*tenant_credits_settlement_id_fkey', 'tenant credit → settlement');
select matches(tst.err($$update public.units set workspace_id = '10000000-0000-0000-0000-000000000002'
  where id = '30000000-0000-0000-0000-000000000001'$$), '^23503: ', 'a unit cannot move to another workspace');

-- ---------------------------------------------------------------- a server function handed another workspace's id
set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000a');
select matches(tst.err($$select public.create_utility_charge('10000000-0000-0000-0000-000000000001',
    '30000000-0000-0000-0000-000000000002', null, 'water', 'fixed', '2025-02-01', '2025-02-28', null, null, null, 500, 500)$$),
  '^P0001: unit .* not found in workspace', 'create_utility_charge refuses another workspace''s unit');
select matches(tst.err($$select public.record_payment_with_allocations('10000000-0000-0000-0000-000000000001',
    '50000000-0000-0000-0000-000000000001', 100, 'cash', '2025-03-01 10:00', null,
    '[{"charge_type": "rent", "charge_ref_id": "70000000-0000-0000-0000-000000000002", "amount_minor_units": 100}]')$$),
  '^P0001: rent charge .* not found in workspace', 'a payment cannot be allocated to another workspace''s charge');
reset role;

select * from finish();
rollback;

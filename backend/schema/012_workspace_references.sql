-- A row points only at rows of its own workspace. Every reference from one workspace table to
-- another is a foreign key over (workspace_id, <reference>) to the parent's (workspace_id, id), so
-- the database itself refuses a reference into another workspace (23503), whoever writes the row:
-- the client through the data interface, or a server function handed an id it did not check. It
-- also keeps a parent from moving to another workspace while rows of the old one point at it.
--
-- Each reference keeps its constraint name and stays the one foreign key between its two tables, so
-- embeds resolve as before. Two references are held through others: a security deposit's tenancy
-- and a utility bill's tenancy must be tenancies of the row's unit (their (tenancy_id, unit_id)
-- keys), and that unit, and every tenancy of it, lie in the row's workspace.
--
-- A project that already holds rows pointing across workspaces keeps them: the constraint is then
-- left NOT VALID (a warning names it), and holds for every row written from now on.

-- Adds a constraint to a table that may already hold rows breaking it (a project set up before
-- the constraint): the constraint holds for every row written from then on, and is validated
-- against the stored rows when they all keep it; otherwise it stays NOT VALID and a warning names
-- it. For the schema's own files only.
create or replace function public.add_constraint_over_stored_rows(tbl regclass, name text, definition text)
returns void
language plpgsql
set search_path = public
as $$
begin
  execute format('alter table %s add constraint %I %s not valid', tbl, name, definition);
  begin
    execute format('alter table %s validate constraint %I', tbl, name);
  exception when foreign_key_violation or check_violation then
    raise warning '% of % is broken by rows stored before; it holds for rows written from now on', name, tbl;
  end;
end
$$;
revoke all on function public.add_constraint_over_stored_rows(regclass, text, text) from public, anon, authenticated;

-- The parents: (workspace_id, id) is unique because id is.
do $$
declare
  t text;
begin
  foreach t in array array[
    'properties', 'units', 'tenants', 'tenancies', 'charges', 'rent_charges', 'late_fee_charges', 'payments',
    'tenancy_settlements', 'security_deposits', 'tenant_credits']
  loop
    execute format('alter table public.%I add constraint %I unique (workspace_id, id)', t, t || '_workspace_id_key');
  end loop;
end
$$;

do $$
declare
  refs constant text[][] := array[
    ['units', 'property_id', 'properties'],
    ['tenancies', 'unit_id', 'units'],
    ['tenancies', 'tenant_id', 'tenants'],
    ['charges', 'tenancy_id', 'tenancies'],
    ['rent_charges', 'tenancy_id', 'tenancies'],
    ['rent_charges', 'charge_id', 'charges'],
    ['other_charges', 'tenancy_id', 'tenancies'],
    ['other_charges', 'charge_id', 'charges'],
    ['late_fee_rules', 'tenancy_id', 'tenancies'],
    ['late_fee_charges', 'tenancy_id', 'tenancies'],
    ['late_fee_charges', 'charge_id', 'charges'],
    ['late_fee_charges', 'source_rent_charge_id', 'rent_charges'],
    ['late_fee_adjustments', 'late_fee_charge_id', 'late_fee_charges'],
    ['payments', 'tenancy_id', 'tenancies'],
    ['payment_allocations', 'payment_id', 'payments'],
    ['payment_allocations', 'rent_charge_id', 'rent_charges'],
    ['payment_allocations', 'charge_id', 'charges'],
    ['payment_receipt_snapshots', 'payment_id', 'payments'],
    ['utility_configs', 'unit_id', 'units'],
    ['utility_charges', 'unit_id', 'units'],
    ['utility_charges', 'charge_id', 'charges'],
    ['tenancy_settlements', 'tenancy_id', 'tenancies'],
    ['tenancy_settlement_charges', 'settlement_id', 'tenancy_settlements'],
    ['tenancy_settlement_charges', 'charge_id', 'charges'],
    ['security_deposits', 'unit_id', 'units'],
    ['security_deposit_transactions', 'security_deposit_id', 'security_deposits'],
    ['security_deposit_transactions', 'settlement_id', 'tenancy_settlements'],
    ['tenant_credits', 'tenancy_id', 'tenancies'],
    ['tenant_credits', 'settlement_id', 'tenancy_settlements'],
    ['tenant_credit_transactions', 'tenant_credit_id', 'tenant_credits']];
  r text[];
  name text;
begin
  foreach r slice 1 in array refs loop
    name := r[1] || '_' || r[2] || '_fkey';
    execute format('alter table public.%I drop constraint if exists %I', r[1], name);
    perform public.add_constraint_over_stored_rows(('public.' || r[1])::regclass, name,
      format('foreign key (workspace_id, %I) references public.%I (workspace_id, id)', r[2], r[3]));
  end loop;
end
$$;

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
    execute format('alter table public.%I drop constraint if exists %I, '
                   'add constraint %I foreign key (workspace_id, %I) references public.%I (workspace_id, id) not valid',
                   r[1], name, name, r[2], r[3]);
  end loop;
  foreach r slice 1 in array refs loop
    name := r[1] || '_' || r[2] || '_fkey';
    begin
      execute format('alter table public.%I validate constraint %I', r[1], name);
    exception when foreign_key_violation then
      raise warning '%.% points into another workspace in rows stored before; % holds for new rows only',
        r[1], r[2], name;
    end;
  end loop;
end
$$;

-- Who reaches which rows: a signed-in user reaches the rows of the workspaces they are a member of;
-- the anonymous role reaches nothing. Ledger rows (charges, late fees, payments, allocations,
-- receipts, credits, settlements) are written only by the server functions that own their rules.

-- ---------------------------------------------------------------------------------------------
-- Membership helpers. Security definer, so that policies can ask about membership without
-- recursing into the policies of workspace_members.

create or replace function public.is_workspace_member(ws uuid) returns boolean
language sql stable security definer
set search_path = public
as $$
  select exists (
    select 1 from public.workspace_members m
    where m.workspace_id = ws and m.profile_id = auth.uid())
$$;

create or replace function public.is_workspace_owner(ws uuid) returns boolean
language sql stable security definer
set search_path = public
as $$
  select exists (
    select 1 from public.workspace_members m
    where m.workspace_id = ws and m.profile_id = auth.uid() and m.role = 'owner')
$$;

-- Whether the signed-in user shares a workspace with the given profile (or is that profile).
create or replace function public.shares_workspace_with(p uuid) returns boolean
language sql stable security definer
set search_path = public
as $$
  select p = auth.uid() or exists (
    select 1 from public.workspace_members mine
    join public.workspace_members theirs on theirs.workspace_id = mine.workspace_id
    where mine.profile_id = auth.uid() and theirs.profile_id = p)
$$;

-- Parent-in-workspace checks used by the insert policies, so that a row can only point at
-- parents of its own workspace.
create or replace function public.property_in_workspace(p uuid, ws uuid) returns boolean
language sql stable security definer
set search_path = public
as $$ select exists (select 1 from public.properties where id = p and workspace_id = ws) $$;

create or replace function public.unit_in_workspace(u uuid, ws uuid) returns boolean
language sql stable security definer
set search_path = public
as $$ select exists (select 1 from public.units where id = u and workspace_id = ws) $$;

create or replace function public.tenant_in_workspace(t uuid, ws uuid) returns boolean
language sql stable security definer
set search_path = public
as $$ select exists (select 1 from public.tenants where id = t and workspace_id = ws) $$;

create or replace function public.tenancy_in_workspace(t uuid, ws uuid) returns boolean
language sql stable security definer
set search_path = public
as $$ select exists (select 1 from public.tenancies where id = t and workspace_id = ws) $$;

create or replace function public.security_deposit_in_workspace(d uuid, ws uuid) returns boolean
language sql stable security definer
set search_path = public
as $$ select exists (select 1 from public.security_deposits where id = d and workspace_id = ws) $$;

revoke all on function public.is_workspace_member(uuid), public.is_workspace_owner(uuid),
  public.shares_workspace_with(uuid), public.property_in_workspace(uuid, uuid),
  public.unit_in_workspace(uuid, uuid), public.tenant_in_workspace(uuid, uuid),
  public.tenancy_in_workspace(uuid, uuid), public.security_deposit_in_workspace(uuid, uuid)
  from public, anon;
grant execute on function public.is_workspace_member(uuid), public.is_workspace_owner(uuid),
  public.shares_workspace_with(uuid), public.property_in_workspace(uuid, uuid),
  public.unit_in_workspace(uuid, uuid), public.tenant_in_workspace(uuid, uuid),
  public.tenancy_in_workspace(uuid, uuid), public.security_deposit_in_workspace(uuid, uuid)
  to authenticated;
revoke all on function public.set_updated_at() from public, anon, authenticated;

-- ---------------------------------------------------------------------------------------------
-- A profile for every user of the authentication service.

create or replace function public.handle_new_auth_user() returns trigger
language plpgsql security definer
set search_path = public
as $$
begin
  insert into public.profiles (id, full_name)
  values (new.id, nullif(btrim(coalesce(new.raw_user_meta_data ->> 'full_name', '')), ''))
  on conflict (id) do nothing;
  return new;
end
$$;
revoke all on function public.handle_new_auth_user() from public, anon, authenticated;

drop trigger if exists on_auth_user_created on auth.users;
create trigger on_auth_user_created after insert on auth.users
  for each row execute function public.handle_new_auth_user();

insert into public.profiles (id) select id from auth.users on conflict (id) do nothing;

-- ---------------------------------------------------------------------------------------------
-- Row-level security on every table; no role but the owner of the tables bypasses it.

do $$
declare
  t text;
begin
  foreach t in array array[
    'profiles', 'workspaces', 'workspace_members', 'properties', 'units', 'tenants', 'tenancies', 'charges',
    'rent_charges', 'other_charges', 'late_fee_rules', 'late_fee_charges', 'late_fee_adjustments', 'payments',
    'payment_allocations', 'receipt_counters', 'payment_receipt_snapshots', 'utility_configs', 'utility_charges',
    'tenancy_settlements', 'tenancy_settlement_charges', 'security_deposits', 'security_deposit_transactions',
    'tenant_credits', 'tenant_credit_transactions']
  loop
    execute format('alter table public.%I enable row level security', t);
    -- Hosted projects grant every new table to the request roles by default: start from nothing.
    execute format('revoke all on table public.%I from public, anon, authenticated', t);
  end loop;
end
$$;

create policy profiles_select on public.profiles for select to authenticated
  using (public.shares_workspace_with(id));

create policy workspaces_select on public.workspaces for select to authenticated
  using (public.is_workspace_member(id));

create policy workspace_members_select on public.workspace_members for select to authenticated
  using (public.is_workspace_member(workspace_id));

-- Read-only tables for members (written by server functions).
do $$
declare
  t text;
begin
  foreach t in array array[
    'rent_charges', 'other_charges', 'late_fee_charges', 'late_fee_adjustments', 'payments',
    'payment_allocations', 'payment_receipt_snapshots', 'utility_charges', 'tenancy_settlements',
    'tenancy_settlement_charges', 'tenant_credits', 'tenant_credit_transactions', 'charges']
  loop
    execute format('create policy %I on public.%I for select to authenticated using (public.is_workspace_member(workspace_id))',
                   t || '_select', t);
  end loop;
end
$$;

-- Tables the client writes directly: members read and update their workspace's rows; an insert
-- must also point at parents of the same workspace.
do $$
declare
  t text;
begin
  foreach t in array array[
    'properties', 'units', 'tenants', 'tenancies', 'late_fee_rules', 'utility_configs', 'security_deposits',
    'security_deposit_transactions']
  loop
    execute format('create policy %I on public.%I for select to authenticated using (public.is_workspace_member(workspace_id))',
                   t || '_select', t);
    if t <> 'security_deposit_transactions' then
      execute format('create policy %I on public.%I for update to authenticated using (public.is_workspace_member(workspace_id))'
                     ' with check (public.is_workspace_member(workspace_id))', t || '_update', t);
    end if;
  end loop;
end
$$;

create policy properties_insert on public.properties for insert to authenticated
  with check (public.is_workspace_member(workspace_id));
create policy units_insert on public.units for insert to authenticated
  with check (public.is_workspace_member(workspace_id) and public.property_in_workspace(property_id, workspace_id));
create policy tenants_insert on public.tenants for insert to authenticated
  with check (public.is_workspace_member(workspace_id));
create policy tenancies_insert on public.tenancies for insert to authenticated
  with check (public.is_workspace_member(workspace_id) and public.unit_in_workspace(unit_id, workspace_id)
              and public.tenant_in_workspace(tenant_id, workspace_id));
create policy late_fee_rules_insert on public.late_fee_rules for insert to authenticated
  with check (public.is_workspace_member(workspace_id) and public.tenancy_in_workspace(tenancy_id, workspace_id));
create policy utility_configs_insert on public.utility_configs for insert to authenticated
  with check (public.is_workspace_member(workspace_id) and public.unit_in_workspace(unit_id, workspace_id));
create policy security_deposits_insert on public.security_deposits for insert to authenticated
  with check (public.is_workspace_member(workspace_id) and public.tenancy_in_workspace(tenancy_id, workspace_id));
create policy security_deposit_transactions_insert on public.security_deposit_transactions for insert to authenticated
  with check (public.is_workspace_member(workspace_id)
              and public.security_deposit_in_workspace(security_deposit_id, workspace_id));

-- ---------------------------------------------------------------------------------------------
-- Grants: what the client does, no more. Updates are limited to the columns the client changes,
-- so that a row cannot be moved to another workspace or parent. No deletes.

grant select on public.profiles, public.workspaces, public.workspace_members, public.properties, public.units,
  public.tenants, public.tenancies, public.rent_charges, public.other_charges, public.late_fee_rules,
  public.late_fee_charges, public.late_fee_adjustments, public.payments, public.payment_allocations,
  public.payment_receipt_snapshots, public.utility_configs, public.utility_charges, public.security_deposits,
  public.security_deposit_transactions, public.tenant_credits, public.tenant_credit_transactions
  to authenticated;

grant insert on public.properties, public.units, public.tenants, public.tenancies, public.late_fee_rules,
  public.utility_configs, public.security_deposits, public.security_deposit_transactions
  to authenticated;

grant update (name, type, location, archived_at) on public.properties to authenticated;
grant update (label, monthly_rent_minor_units, archived_at) on public.units to authenticated;
grant update (full_name, phone, archived_at) on public.tenants to authenticated;
grant update (end_date, state, planned_move_out_date) on public.tenancies to authenticated;
grant update (fee_type, fee_value, grace_period_days, cap_minor_units) on public.late_fee_rules to authenticated;
grant update (billing_mode, meter_number, default_rate_minor_units, default_fixed_charge_minor_units,
  auto_bill_start_date) on public.utility_configs to authenticated;
grant update (state) on public.security_deposits to authenticated;

-- ---------------------------------------------------------------------------------------------
-- bootstrap_workspace: the signed-in user's workspace, with the user as its owner. A user has one
-- workspace: a repeated call (a second click, a retry after a lost answer) returns the workspace
-- the user already belongs to instead of creating another.

create or replace function public.bootstrap_workspace(workspace_name text) returns public.workspaces
language plpgsql security definer
set search_path = public
as $$
declare
  uid uuid := auth.uid();
  ws public.workspaces;
begin
  if uid is null then
    raise exception 'bootstrap_workspace requires an authenticated user';
  end if;
  if workspace_name is null or btrim(workspace_name) = '' then
    raise exception 'a workspace name is required';
  end if;
  if not exists (select 1 from auth.users where id = uid) then
    raise exception 'bootstrap_workspace requires an authenticated user';
  end if;

  perform pg_advisory_xact_lock(hashtextextended('bootstrap_workspace:' || uid::text, 0));

  select w.* into ws
  from public.workspace_members m join public.workspaces w on w.id = m.workspace_id
  where m.profile_id = uid
  order by m.created_at
  limit 1;
  if found then
    return ws;
  end if;

  insert into public.profiles (id) values (uid) on conflict (id) do nothing;
  insert into public.workspaces (name) values (btrim(workspace_name)) returning * into ws;
  insert into public.workspace_members (workspace_id, profile_id, role) values (ws.id, uid, 'owner');
  return ws;
end
$$;
revoke all on function public.bootstrap_workspace(text) from public, anon;
grant execute on function public.bootstrap_workspace(text) to authenticated;

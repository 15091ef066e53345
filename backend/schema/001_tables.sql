-- Tables of the workspace data: the portfolio, the ledger of charges and payments, utilities,
-- security deposits, tenant credits and move-out settlements.
--
-- Conventions: ids are uuids; money is bigint paise; meter readings numeric(14,3); calendar dates
-- are `date`; payments.paid_at is the payer's wall-clock time (`timestamp`); every other moment is
-- timestamptz. created_at uses clock_timestamp() so that rows written by one server transaction
-- still sort in the order they were written. Constraint names are read by the client's error
-- mapping: keep them.

create extension if not exists pgcrypto with schema public;

-- Keeps updated_at current on every update.
create or replace function public.set_updated_at() returns trigger
language plpgsql
set search_path = public
as $$
begin
  new.updated_at := clock_timestamp();
  return new;
end
$$;

-- ---------------------------------------------------------------------------------------------
-- Workspaces, members and profiles

create table public.profiles (
  id uuid primary key references auth.users (id) on delete cascade,
  full_name text,
  created_at timestamptz not null default clock_timestamp(),
  updated_at timestamptz not null default clock_timestamp()
);

create table public.workspaces (
  id uuid primary key default gen_random_uuid(),
  name text not null constraint workspaces_name_not_blank_chk check (btrim(name) <> ''),
  created_at timestamptz not null default clock_timestamp(),
  updated_at timestamptz not null default clock_timestamp(),
  archived_at timestamptz
);

create table public.workspace_members (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null references public.workspaces (id),
  profile_id uuid not null references public.profiles (id),
  role text not null default 'staff' constraint workspace_members_role_chk check (role in ('owner', 'staff')),
  created_at timestamptz not null default clock_timestamp(),
  updated_at timestamptz not null default clock_timestamp(),
  constraint workspace_members_workspace_profile_key unique (workspace_id, profile_id)
);
create index workspace_members_profile_idx on public.workspace_members (profile_id, workspace_id);

-- ---------------------------------------------------------------------------------------------
-- Portfolio

create table public.properties (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null references public.workspaces (id),
  name text not null,
  type text not null default 'residential' constraint properties_type_chk check (type in ('residential', 'commercial')),
  location text,
  created_at timestamptz not null default clock_timestamp(),
  updated_at timestamptz not null default clock_timestamp(),
  archived_at timestamptz
);
create index properties_workspace_idx on public.properties (workspace_id, created_at desc);

create table public.units (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null references public.workspaces (id),
  property_id uuid not null references public.properties (id),
  label text not null,
  monthly_rent_minor_units bigint not null default 0
    constraint units_monthly_rent_non_negative_chk check (monthly_rent_minor_units >= 0),
  created_at timestamptz not null default clock_timestamp(),
  updated_at timestamptz not null default clock_timestamp(),
  archived_at timestamptz
);
-- A label names one unit of a property among the units still in use (case-insensitive).
create unique index units_property_label_key on public.units (property_id, lower(label)) where archived_at is null;
create index units_workspace_idx on public.units (workspace_id, created_at desc);
create index units_property_idx on public.units (property_id);

create table public.tenants (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null references public.workspaces (id),
  full_name text not null,
  phone text,
  created_at timestamptz not null default clock_timestamp(),
  updated_at timestamptz not null default clock_timestamp(),
  archived_at timestamptz
);
create index tenants_workspace_idx on public.tenants (workspace_id, created_at desc);

create table public.tenancies (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null references public.workspaces (id),
  unit_id uuid not null references public.units (id),
  tenant_id uuid not null references public.tenants (id),
  start_date date not null,
  end_date date,
  agreed_rent_minor_units bigint not null,
  deposit_minor_units bigint,
  due_day integer constraint tenancies_due_day_range_chk check (due_day between 1 and 31),
  state text not null default 'active' constraint tenancies_state_chk check (state in ('upcoming', 'active', 'ended')),
  planned_move_out_date date,
  created_at timestamptz not null default clock_timestamp(),
  updated_at timestamptz not null default clock_timestamp(),
  constraint tenancies_end_after_start_chk check (end_date is null or end_date >= start_date),
  constraint tenancies_id_unit_key unique (id, unit_id)
);
-- A unit has at most one active tenancy.
create unique index tenancies_one_active_per_unit_key on public.tenancies (unit_id) where state = 'active';
create index tenancies_workspace_idx on public.tenancies (workspace_id, created_at desc);
create index tenancies_workspace_state_idx on public.tenancies (workspace_id, state);
create index tenancies_unit_idx on public.tenancies (unit_id);
create index tenancies_tenant_idx on public.tenancies (tenant_id, state);

-- ---------------------------------------------------------------------------------------------
-- The general ledger: one row per charge of any kind; allocations of payments to utility,
-- late-fee and other charges point here.

create table public.charges (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null references public.workspaces (id),
  tenancy_id uuid references public.tenancies (id),
  charge_type text not null constraint charges_charge_type_chk check (charge_type in ('rent', 'utility', 'late_fee', 'other')),
  amount_minor_units bigint not null,
  created_at timestamptz not null default clock_timestamp(),
  updated_at timestamptz not null default clock_timestamp()
);
create index charges_workspace_idx on public.charges (workspace_id);
create index charges_tenancy_idx on public.charges (tenancy_id);

create table public.rent_charges (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null references public.workspaces (id),
  tenancy_id uuid not null references public.tenancies (id),
  charge_id uuid unique references public.charges (id),
  due_date date not null,
  amount_minor_units bigint not null constraint rent_charges_amount_positive_chk check (amount_minor_units > 0),
  status text not null default 'pending'
    constraint rent_charges_status_chk check (status in ('pending', 'partial', 'paid', 'overdue')),
  created_at timestamptz not null default clock_timestamp(),
  updated_at timestamptz not null default clock_timestamp()
);
create index rent_charges_workspace_idx on public.rent_charges (workspace_id, due_date desc);
create index rent_charges_tenancy_idx on public.rent_charges (tenancy_id, due_date);

create table public.other_charges (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null references public.workspaces (id),
  tenancy_id uuid not null references public.tenancies (id),
  charge_id uuid not null unique references public.charges (id),
  description text not null constraint other_charges_description_not_blank_chk check (btrim(description) <> ''),
  amount_minor_units bigint not null constraint other_charges_amount_positive_chk check (amount_minor_units > 0),
  status text not null default 'unpaid' constraint other_charges_status_chk check (status in ('unpaid', 'partial', 'paid')),
  charge_date date not null,
  created_at timestamptz not null default clock_timestamp(),
  updated_at timestamptz not null default clock_timestamp()
);
create index other_charges_workspace_idx on public.other_charges (workspace_id, tenancy_id, charge_date desc);
create index other_charges_tenancy_idx on public.other_charges (tenancy_id);

create table public.late_fee_rules (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null references public.workspaces (id),
  tenancy_id uuid not null references public.tenancies (id),
  fee_type text not null constraint late_fee_rules_type_chk check (fee_type in ('flat', 'percentage', 'daily_interest')),
  fee_value integer not null constraint late_fee_rules_fee_value_chk check (fee_value > 0),
  grace_period_days integer not null default 0
    constraint late_fee_rules_grace_period_days_chk check (grace_period_days between 0 and 90),
  cap_minor_units bigint constraint late_fee_rules_cap_minor_units_chk check (cap_minor_units is null or cap_minor_units > 0),
  created_at timestamptz not null default clock_timestamp(),
  updated_at timestamptz not null default clock_timestamp(),
  constraint late_fee_rules_tenancy_key unique (tenancy_id)
);
create index late_fee_rules_workspace_idx on public.late_fee_rules (workspace_id);

create table public.late_fee_charges (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null references public.workspaces (id),
  tenancy_id uuid not null references public.tenancies (id),
  charge_id uuid not null unique references public.charges (id),
  -- One fee per rent charge, ever: an adjusted (waived) fee keeps its row and so blocks a new one.
  source_rent_charge_id uuid not null unique references public.rent_charges (id),
  amount_minor_units bigint not null constraint late_fee_charges_amount_positive_chk check (amount_minor_units > 0),
  status text not null default 'unpaid' constraint late_fee_charges_status_chk check (status in ('unpaid', 'partial', 'paid')),
  created_at timestamptz not null default clock_timestamp(),
  updated_at timestamptz not null default clock_timestamp()
);
create index late_fee_charges_workspace_idx on public.late_fee_charges (workspace_id, created_at desc);
create index late_fee_charges_tenancy_idx on public.late_fee_charges (tenancy_id);

create table public.late_fee_adjustments (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null references public.workspaces (id),
  late_fee_charge_id uuid not null references public.late_fee_charges (id),
  reason_code text not null
    constraint late_fee_adjustments_reason_code_chk check (reason_code in ('waived', 'reversed', 'corrected')),
  reason text not null constraint late_fee_adjustments_reason_not_blank_chk check (btrim(reason) <> ''),
  created_by uuid,
  created_at timestamptz not null default clock_timestamp()
);
create index late_fee_adjustments_fee_idx on public.late_fee_adjustments (late_fee_charge_id);
create index late_fee_adjustments_workspace_idx on public.late_fee_adjustments (workspace_id);

-- ---------------------------------------------------------------------------------------------
-- Payments

create table public.payments (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null references public.workspaces (id),
  tenancy_id uuid not null references public.tenancies (id),
  amount_minor_units bigint not null constraint payments_amount_positive_chk check (amount_minor_units > 0),
  method text not null
    constraint payments_method_chk check (method in ('upi', 'bank', 'cash', 'security_deposit', 'credit_adjustment')),
  paid_at timestamp not null,
  reference_note text,
  created_by uuid,
  created_at timestamptz not null default clock_timestamp(),
  updated_at timestamptz not null default clock_timestamp()
);
create index payments_workspace_idx on public.payments (workspace_id, paid_at desc);
create index payments_tenancy_idx on public.payments (tenancy_id, paid_at desc);

create table public.payment_allocations (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null references public.workspaces (id),
  payment_id uuid not null references public.payments (id),
  -- Rent is allocated by the rent charge's own id, every other kind by its ledger charge.
  rent_charge_id uuid references public.rent_charges (id),
  charge_id uuid references public.charges (id),
  amount_minor_units bigint not null constraint payment_allocations_amount_positive_chk check (amount_minor_units > 0),
  created_at timestamptz not null default clock_timestamp(),
  constraint payment_allocations_target_chk check ((rent_charge_id is null) <> (charge_id is null))
);
create index payment_allocations_payment_idx on public.payment_allocations (payment_id);
create index payment_allocations_rent_charge_idx on public.payment_allocations (rent_charge_id);
create index payment_allocations_charge_idx on public.payment_allocations (charge_id);
create index payment_allocations_workspace_idx on public.payment_allocations (workspace_id);

-- Per-workspace receipt sequence.
create table public.receipt_counters (
  workspace_id uuid primary key references public.workspaces (id),
  last_number bigint not null default 0,
  updated_at timestamptz not null default clock_timestamp()
);

create table public.payment_receipt_snapshots (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null references public.workspaces (id),
  payment_id uuid not null unique references public.payments (id),
  receipt_number text not null,
  tenant_name text not null,
  property_name text not null,
  unit_label text not null,
  workspace_name text not null,
  created_at timestamptz not null default clock_timestamp(),
  constraint payment_receipt_snapshots_number_key unique (workspace_id, receipt_number)
);

-- ---------------------------------------------------------------------------------------------
-- Utilities

create table public.utility_configs (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null references public.workspaces (id),
  unit_id uuid not null references public.units (id),
  utility_type text not null constraint utility_configs_utility_type_chk check (utility_type in ('electricity', 'water')),
  billing_mode text not null,
  meter_number text,
  default_rate_minor_units bigint
    constraint utility_configs_default_rate_non_negative_chk check (default_rate_minor_units >= 0),
  default_fixed_charge_minor_units bigint
    constraint utility_configs_default_fixed_charge_non_negative_chk check (default_fixed_charge_minor_units >= 0),
  auto_bill_start_date date,
  created_at timestamptz not null default clock_timestamp(),
  updated_at timestamptz not null default clock_timestamp(),
  archived_at timestamptz,
  -- A metered configuration needs a rate, a fixed one a fixed charge.
  constraint utility_configs_billing_mode_chk check (
    (billing_mode = 'metered' and default_rate_minor_units is not null)
    or (billing_mode = 'fixed' and default_fixed_charge_minor_units is not null))
);
create unique index utility_configs_one_active_per_unit_key
  on public.utility_configs (unit_id, utility_type) where archived_at is null;
create index utility_configs_workspace_idx on public.utility_configs (workspace_id, unit_id, created_at desc);

create table public.utility_charges (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null references public.workspaces (id),
  unit_id uuid not null references public.units (id),
  tenancy_id uuid,
  utility_type text not null constraint utility_charges_utility_type_chk check (utility_type in ('electricity', 'water')),
  billing_mode text not null,
  period_start date not null,
  period_end date not null,
  previous_reading numeric(14, 3)
    constraint utility_charges_previous_reading_non_negative_chk check (previous_reading >= 0),
  current_reading numeric(14, 3)
    constraint utility_charges_current_reading_non_negative_chk check (current_reading >= 0),
  rate_minor_units bigint constraint utility_charges_rate_non_negative_chk check (rate_minor_units >= 0),
  fixed_charge_minor_units bigint
    constraint utility_charges_fixed_charge_non_negative_chk check (fixed_charge_minor_units >= 0),
  total_amount_minor_units bigint not null,
  status text constraint utility_charges_status_chk check (status in ('unpaid', 'partial', 'paid')),
  charge_id uuid unique references public.charges (id),
  meter_number_snapshot text,
  created_at timestamptz not null default clock_timestamp(),
  updated_at timestamptz not null default clock_timestamp(),
  constraint utility_charges_reading_order_chk check (current_reading >= previous_reading),
  constraint utility_charges_period_chk check (period_end >= period_start),
  constraint utility_charges_billing_mode_chk check (
    (billing_mode = 'metered' and previous_reading is not null and current_reading is not null
      and rate_minor_units is not null)
    or (billing_mode = 'fixed' and previous_reading is null and current_reading is null
      and rate_minor_units is null and fixed_charge_minor_units is not null)),
  constraint utility_charges_total_matches_inputs_chk check (
    (billing_mode = 'metered' and total_amount_minor_units
       = round(rate_minor_units * (current_reading - previous_reading)) + coalesce(fixed_charge_minor_units, 0))
    or (billing_mode = 'fixed' and total_amount_minor_units = fixed_charge_minor_units)),
  -- The bill's tenancy must be a tenancy of the bill's unit.
  constraint utility_charges_tenancy_unit_fkey foreign key (tenancy_id, unit_id) references public.tenancies (id, unit_id),
  constraint utility_charges_unit_type_period_key unique (unit_id, utility_type, period_start)
);
create index utility_charges_workspace_idx on public.utility_charges (workspace_id, unit_id, period_start desc);
create index utility_charges_tenancy_idx on public.utility_charges (tenancy_id);

-- ---------------------------------------------------------------------------------------------
-- Move-out settlements (written by the settlement function only)

create table public.tenancy_settlements (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null references public.workspaces (id),
  tenancy_id uuid not null references public.tenancies (id),
  move_out_date date not null,
  settled_at timestamptz not null default clock_timestamp(),
  settled_by uuid not null,
  final_rent_minor_units bigint not null default 0,
  final_utility_minor_units bigint not null default 0,
  final_late_fee_minor_units bigint not null default 0,
  final_other_minor_units bigint not null default 0,
  deposit_applied_minor_units bigint not null default 0,
  deposit_refunded_minor_units bigint not null default 0,
  tenant_credit_issued_minor_units bigint not null default 0,
  net_position_minor_units bigint not null default 0,
  created_at timestamptz not null default clock_timestamp(),
  constraint tenancy_settlements_tenancy_key unique (tenancy_id)
);
create index tenancy_settlements_workspace_idx on public.tenancy_settlements (workspace_id);

create table public.tenancy_settlement_charges (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null references public.workspaces (id),
  settlement_id uuid not null references public.tenancy_settlements (id),
  charge_id uuid references public.charges (id),
  category text not null,
  description text not null,
  amount_minor_units bigint not null,
  deposit_applied_minor_units bigint not null default 0,
  line_order integer not null default 0,
  created_at timestamptz not null default clock_timestamp()
);
create index tenancy_settlement_charges_settlement_idx on public.tenancy_settlement_charges (settlement_id, line_order);
create index tenancy_settlement_charges_charge_idx on public.tenancy_settlement_charges (charge_id);
create index tenancy_settlement_charges_workspace_idx on public.tenancy_settlement_charges (workspace_id);

-- ---------------------------------------------------------------------------------------------
-- Security deposits

create table public.security_deposits (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null references public.workspaces (id),
  unit_id uuid not null references public.units (id),
  tenancy_id uuid not null,
  agreed_amount_minor_units bigint not null default 0
    constraint security_deposits_agreed_amount_non_negative_chk check (agreed_amount_minor_units >= 0),
  state text not null default 'active' constraint security_deposits_state_chk check (state in ('active', 'settled')),
  settled_at timestamptz,
  created_at timestamptz not null default clock_timestamp(),
  updated_at timestamptz not null default clock_timestamp(),
  -- The deposit's unit must be its tenancy's unit.
  constraint security_deposits_tenancy_unit_fkey foreign key (tenancy_id, unit_id) references public.tenancies (id, unit_id),
  constraint security_deposits_tenancy_key unique (tenancy_id)
);
create index security_deposits_workspace_idx on public.security_deposits (workspace_id, tenancy_id);
create index security_deposits_unit_idx on public.security_deposits (unit_id);

create table public.security_deposit_transactions (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null references public.workspaces (id),
  security_deposit_id uuid not null references public.security_deposits (id),
  transaction_type text not null
    constraint security_deposit_transactions_type_chk check (transaction_type in ('received', 'deduction', 'refund')),
  amount_minor_units bigint not null
    constraint security_deposit_transactions_amount_positive_chk check (amount_minor_units > 0),
  transaction_date date not null,
  reason text,
  settlement_id uuid references public.tenancy_settlements (id),
  created_at timestamptz not null default clock_timestamp(),
  updated_at timestamptz not null default clock_timestamp(),
  archived_at timestamptz,
  constraint security_deposit_transactions_deduction_reason_chk
    check (transaction_type <> 'deduction' or (reason is not null and btrim(reason) <> ''))
);
create index security_deposit_transactions_deposit_idx
  on public.security_deposit_transactions (security_deposit_id, transaction_date desc, created_at desc);
create index security_deposit_transactions_workspace_idx on public.security_deposit_transactions (workspace_id);
create index security_deposit_transactions_settlement_idx on public.security_deposit_transactions (settlement_id);

-- ---------------------------------------------------------------------------------------------
-- Tenant credits

create table public.tenant_credits (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null references public.workspaces (id),
  tenancy_id uuid not null references public.tenancies (id),
  settlement_id uuid references public.tenancy_settlements (id),
  source text not null default 'proration_overpayment'
    constraint tenant_credits_source_chk check (source in ('proration_overpayment')),
  state text not null default 'active' constraint tenant_credits_state_chk check (state in ('active', 'refunded')),
  created_at timestamptz not null default clock_timestamp(),
  updated_at timestamptz not null default clock_timestamp(),
  constraint tenant_credits_tenancy_key unique (tenancy_id)
);
create index tenant_credits_workspace_idx on public.tenant_credits (workspace_id, created_at desc);
create index tenant_credits_settlement_idx on public.tenant_credits (settlement_id);

create table public.tenant_credit_transactions (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null references public.workspaces (id),
  tenant_credit_id uuid not null references public.tenant_credits (id),
  transaction_type text not null
    constraint tenant_credit_transactions_type_chk check (transaction_type in ('issued', 'refunded')),
  amount_minor_units bigint not null
    constraint tenant_credit_transactions_amount_positive_chk check (amount_minor_units > 0),
  transaction_date date not null,
  reason text,
  created_by uuid,
  created_at timestamptz not null default clock_timestamp()
);
create index tenant_credit_transactions_credit_idx on public.tenant_credit_transactions (tenant_credit_id, created_at desc);
create index tenant_credit_transactions_workspace_idx on public.tenant_credit_transactions (workspace_id);

-- ---------------------------------------------------------------------------------------------
-- updated_at triggers

do $$
declare
  t text;
begin
  foreach t in array array[
    'profiles', 'workspaces', 'workspace_members', 'properties', 'units', 'tenants', 'tenancies', 'charges',
    'rent_charges', 'other_charges', 'late_fee_rules', 'late_fee_charges', 'payments', 'receipt_counters',
    'utility_configs', 'utility_charges', 'security_deposits', 'security_deposit_transactions',
    'tenant_credits']
  loop
    execute format('create trigger %I before update on public.%I for each row execute function public.set_updated_at()',
                   t || '_set_updated_at', t);
  end loop;
end
$$;

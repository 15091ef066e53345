-- Dates and moments the client writes lie between 1900-01-01 and 2200-12-31 (inclusive, the
-- moments in UTC): PostgreSQL also takes 'infinity', '-infinity' and years far off, and a rent
-- schedule that starts at -infinity never ends. Checked by constraints (23514) on every date and
-- timestamp column the client can write, directly or through a server function.
--
-- The generators of due charges only look at schedules inside the range, so a row stored before
-- these constraints cannot make them run without bound. On a project that already holds such rows
-- a constraint is left NOT VALID (a warning names it) and holds for every row written from now on.

-- Callable by every role, as functions are by default: the constraints call them for whoever writes.
create or replace function public.date_within_range(d date) returns boolean
language sql immutable parallel safe
as $$ select d between date '1900-01-01' and date '2200-12-31' $$;

create or replace function public.date_within_range(t timestamp) returns boolean
language sql immutable parallel safe
as $$ select t >= timestamp '1900-01-01 00:00:00' and t < timestamp '2201-01-01 00:00:00' $$;

create or replace function public.date_within_range(t timestamptz) returns boolean
language sql immutable parallel safe
as $$ select t >= timestamptz '1900-01-01 00:00:00+00' and t < timestamptz '2201-01-01 00:00:00+00' $$;

do $$
declare
  columns constant text[][] := array[
    -- written through the data interface (an insert may name any column of its table)
    ['properties', 'archived_at'], ['properties', 'created_at'], ['properties', 'updated_at'],
    ['units', 'archived_at'], ['units', 'created_at'], ['units', 'updated_at'],
    ['tenants', 'archived_at'], ['tenants', 'created_at'], ['tenants', 'updated_at'],
    ['tenancies', 'start_date'], ['tenancies', 'end_date'], ['tenancies', 'planned_move_out_date'],
    ['tenancies', 'created_at'], ['tenancies', 'updated_at'],
    ['late_fee_rules', 'created_at'], ['late_fee_rules', 'updated_at'],
    ['utility_configs', 'auto_bill_start_date'], ['utility_configs', 'archived_at'],
    ['utility_configs', 'created_at'], ['utility_configs', 'updated_at'],
    ['security_deposits', 'settled_at'], ['security_deposits', 'created_at'], ['security_deposits', 'updated_at'],
    ['security_deposit_transactions', 'transaction_date'], ['security_deposit_transactions', 'archived_at'],
    ['security_deposit_transactions', 'created_at'], ['security_deposit_transactions', 'updated_at'],
    -- written from the arguments of server functions
    ['rent_charges', 'due_date'],
    ['other_charges', 'charge_date'],
    ['payments', 'paid_at'],
    ['utility_charges', 'period_start'], ['utility_charges', 'period_end'],
    ['tenancy_settlements', 'move_out_date'],
    ['tenant_credit_transactions', 'transaction_date']];
  c text[];
begin
  foreach c slice 1 in array columns loop
    perform public.add_constraint_over_stored_rows(('public.' || c[1])::regclass, c[1] || '_' || c[2] || '_range_chk',
      format('check (public.date_within_range(%I))', c[2]));
  end loop;
end
$$;

-- ---------------------------------------------------------------------------------------------
-- The candidate queries of the generators, as in 005 and 006, each with one more condition: the
-- schedule it runs over starts inside the range.

create or replace function public.missing_rent_cycles(ws uuid, today date)
returns table (tenancy_id uuid, due_date date, amount_minor_units bigint)
language sql stable
as $$
  select t.id, c.due_date, t.agreed_rent_minor_units
  from public.tenancies t
  cross join lateral (
    select m as month_start,
           public.rent_cycle_due_date(m::date, coalesce(t.due_day, extract(day from t.start_date)::int)) as due_date
    from generate_series(date_trunc('month', t.start_date::timestamp), date_trunc('month', today::timestamp),
                         interval '1 month') m
  ) c
  where t.workspace_id = ws and t.state = 'active'
    and public.date_within_range(t.start_date)
    and c.due_date >= t.start_date and c.due_date <= today
    and (t.end_date is null or c.due_date <= t.end_date)
    and not exists (
      select 1 from public.rent_charges r
      where r.workspace_id = ws and r.tenancy_id = t.id
        and date_trunc('month', r.due_date::timestamp) = c.month_start)
$$;

create or replace function public.late_fee_candidates(ws uuid, today date)
returns table (tenancy_id uuid, rent_charge_id uuid, fee_id uuid, current_amount bigint, amount_minor_units bigint)
language sql stable
as $$
  with owed as materialized (
    select r.id, r.tenancy_id, r.due_date, lr.fee_type, lr.fee_value, lr.grace_period_days, lr.cap_minor_units,
           r.amount_minor_units - coalesce(paid.total, 0) as outstanding
    from public.rent_charges r
    join public.tenancies t on t.id = r.tenancy_id
    join public.late_fee_rules lr on lr.tenancy_id = r.tenancy_id
    left join lateral (select sum(a.amount_minor_units) as total from public.payment_allocations a
                       where a.rent_charge_id = r.id) paid on true
    where r.workspace_id = ws and r.status <> 'paid' and t.state = 'active'
      and public.date_within_range(r.due_date)
      and today > r.due_date + lr.grace_period_days
  ),
  priced as (
    select o.*, f.id as fee_id, f.charge_id as fee_charge_id, f.amount_minor_units as current_amount,
           least(case o.fee_type
                   when 'flat' then o.fee_value::numeric
                   when 'percentage' then round(o.outstanding::numeric * o.fee_value / 10000)
                   else round(o.outstanding::numeric * o.fee_value * (today - (o.due_date + o.grace_period_days)) / 10000)
                 end, coalesce(o.cap_minor_units, 'infinity'::numeric))::bigint as amount
    from owed o
    left join public.late_fee_charges f on f.source_rent_charge_id = o.id
    where o.outstanding >= 1
  )
  select p.tenancy_id, p.id, p.fee_id, p.current_amount, p.amount
  from priced p
  where p.amount >= 1
    and (p.fee_id is null
         or (p.fee_type = 'daily_interest' and p.amount > p.current_amount
             and not exists (select 1 from public.late_fee_adjustments ad where ad.late_fee_charge_id = p.fee_id)
             and not exists (select 1 from public.payment_allocations a where a.charge_id = p.fee_charge_id)))
$$;

create or replace function public.missing_utility_periods(ws uuid, today date)
returns table (tenancy_id uuid, unit_id uuid, utility_type text, period_start date, period_end date,
               amount_minor_units bigint, meter_number text)
language sql stable
as $$
  with due as (
    select t.id as tenancy_id, c.unit_id, c.utility_type, c.default_fixed_charge_minor_units as amount, c.meter_number,
           greatest(c.auto_bill_start_date, t.start_date,
                    (select max(b.period_end) + 1 from public.utility_charges b
                     where b.unit_id = c.unit_id and b.utility_type = c.utility_type)) as first_start
    from public.utility_configs c
    join public.tenancies t on t.unit_id = c.unit_id and t.state = 'active'
    where c.workspace_id = ws and c.archived_at is null and c.billing_mode = 'fixed'
      and c.auto_bill_start_date is not null and c.default_fixed_charge_minor_units is not null
  )
  select d.tenancy_id, d.unit_id, d.utility_type, greatest(m::date, d.first_start),
         (m + interval '1 month' - interval '1 day')::date, d.amount, d.meter_number
  from due d
  cross join lateral generate_series(date_trunc('month', d.first_start::timestamp), date_trunc('month', today::timestamp),
                                     interval '1 month') m
  where d.first_start <= today and public.date_within_range(d.first_start)
$$;

revoke all on function public.missing_rent_cycles(uuid, date), public.late_fee_candidates(uuid, date),
  public.missing_utility_periods(uuid, date) from public, anon, authenticated;

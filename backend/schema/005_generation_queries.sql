-- Faster candidate queries of the due-rent and late-fee generation (they run on every visit of the
-- rent overview). Same rules as before; the queries can now be inlined into their callers, compare
-- charged months by equality and sum each rent charge's allocations once.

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
    and c.due_date >= t.start_date and c.due_date <= today
    and (t.end_date is null or c.due_date <= t.end_date)
    and not exists (
      select 1 from public.rent_charges r
      where r.workspace_id = ws and r.tenancy_id = t.id
        and date_trunc('month', r.due_date::timestamp) = c.month_start)
$$;

-- Rent charges that may still be owed.
create index if not exists rent_charges_unpaid_idx on public.rent_charges (workspace_id, tenancy_id) where status <> 'paid';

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

revoke all on function public.missing_rent_cycles(uuid, date), public.late_fee_candidates(uuid, date)
  from public, anon, authenticated;

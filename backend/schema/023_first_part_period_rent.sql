-- The rent generation also bills a tenancy's first part-period: a tenancy that starts between two
-- due dates owes rent from its start date to the day before its first scheduled due date. It is
-- charged once, due on the start date, prorated by the rule of public.prorated_rent, and marked as
-- the first part-period's charge, so that it never counts as the scheduled charge of its month.
-- A tenancy that starts on its due day has no such period.
--
-- It is billed only while the tenancy has no rent charge at all: a tenancy whose rent has already
-- been charged (by hand, or before the generation billed first part-periods) is not billed for a
-- stretch that has long passed.
--
-- As in 013, only schedules that start within the range dates are kept to are looked at, so a start
-- date stored out of that range never makes the generation run without bound.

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
      where r.workspace_id = ws and r.tenancy_id = t.id and not r.is_first_part_period
        and date_trunc('month', r.due_date::timestamp) = c.month_start)
  union all
  select t.id, t.start_date, p.amount
  from public.tenancies t
  cross join lateral (
    select public.first_rent_cycle_due_date(t.start_date, coalesce(t.due_day, extract(day from t.start_date)::int)) as first_due
  ) f
  cross join lateral (
    select public.prorated_rent(t.agreed_rent_minor_units, f.first_due - t.start_date,
             f.first_due - public.rent_cycle_due_date((date_trunc('month', f.first_due::timestamp) - interval '1 month')::date,
                                                      coalesce(t.due_day, extract(day from t.start_date)::int))) as amount
  ) p
  where t.workspace_id = ws and t.state = 'active'
    and public.date_within_range(t.start_date)
    and t.start_date <= today and f.first_due > t.start_date and p.amount >= 1
    and not exists (select 1 from public.rent_charges r where r.workspace_id = ws and r.tenancy_id = t.id)
$$;

-- Books the cycles found above; the one due on a start date before the first scheduled due date is
-- the first part-period's.
create or replace function public.book_rent_cycles(ws uuid, cycles jsonb) returns table (tenancy_id uuid, created integer)
language sql
set search_path = public
as $$
  with c as (
    select (e ->> 'tenancy_id')::uuid as tenancy_id, (e ->> 'due_date')::date as due_date,
           (e ->> 'amount_minor_units')::bigint as amount, gen_random_uuid() as ledger_id, o as ord
    from jsonb_array_elements(cycles) with ordinality as x(e, o)
  ),
  ledger as (
    insert into public.charges (id, workspace_id, tenancy_id, charge_type, amount_minor_units)
    select ledger_id, ws, tenancy_id, 'rent', amount from c order by ord
  ),
  booked as (
    insert into public.rent_charges (workspace_id, tenancy_id, charge_id, due_date, amount_minor_units, status,
                                     is_first_part_period)
    select ws, c.tenancy_id, c.ledger_id, c.due_date, c.amount, 'pending',
           c.due_date = t.start_date
             and c.due_date < public.first_rent_cycle_due_date(t.start_date,
                                                               coalesce(t.due_day, extract(day from t.start_date)::int))
    from c join public.tenancies t on t.id = c.tenancy_id
    order by c.ord
    returning rent_charges.tenancy_id
  )
  select b.tenancy_id, count(*)::int from booked b group by b.tenancy_id
$$;

revoke all on function public.missing_rent_cycles(uuid, date), public.book_rent_cycles(uuid, jsonb)
  from public, anon, authenticated;

-- Every visit of the rent overview asks whether any rent cycle is due and not charged. Asked of
-- public.missing_rent_cycles, that question works out each tenancy's every month and sorts them all
-- against every rent charge of the workspace, which grows faster than the workspace: 0.13 s at 2,000
-- tenancies of two years each, 1.3 s at 8,000.
--
-- A tenancy's scheduled cycles lie in one unbroken run of months: every month from its start month to
-- the month of today (or of its end date, when that is earlier) whose due date is on or after the
-- start date and by that day. The due date of a month lies within the month, so only the first and
-- the last month of the run can fall outside it. A scheduled cycle is missing exactly when fewer
-- months of the run have a scheduled rent charge than the run is long, which is worked out a tenancy
-- at a time from its charges in the run. The first part-periods are looked up as before; they are
-- the second half of public.missing_rent_cycles (023), which now reads them from the function below.

-- The first part-periods due by `today` and not charged (as in 023).
create or replace function public.missing_first_part_periods(ws uuid, today date)
returns table (tenancy_id uuid, due_date date, amount_minor_units bigint)
language sql stable
as $$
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
  select * from public.missing_first_part_periods(ws, today)
$$;

-- Whether `exists (select 1 from public.missing_rent_cycles(ws, today))`, worked out as above.
create or replace function public.rent_cycles_missing(ws uuid, today date) returns boolean
language sql stable
as $$
  select exists (
    select 1
    from public.tenancies t
    cross join lateral (
      select coalesce(t.due_day, extract(day from t.start_date)::int) as anchor,
             least(today, coalesce(t.end_date, today)) as last_day
    ) a
    cross join lateral (
      select date_trunc('month', t.start_date::timestamp)::date as first_of_start,
             date_trunc('month', a.last_day::timestamp)::date as first_of_last
    ) m
    cross join lateral (
      select case when public.rent_cycle_due_date(m.first_of_start, a.anchor) >= t.start_date then m.first_of_start
                  else (m.first_of_start + interval '1 month')::date end as first_month,
             case when public.rent_cycle_due_date(m.first_of_last, a.anchor) <= a.last_day then m.first_of_last
                  else (m.first_of_last - interval '1 month')::date end as last_month
    ) run
    cross join lateral (
      select count(distinct date_trunc('month', r.due_date::timestamp)) as months
      from public.rent_charges r
      where r.tenancy_id = t.id and r.workspace_id = ws and not r.is_first_part_period
        and r.due_date >= run.first_month and r.due_date < run.last_month + interval '1 month'
    ) charged
    where t.workspace_id = ws and t.state = 'active'
      and public.date_within_range(t.start_date)
      and run.first_month <= run.last_month
      and charged.months < (extract(year from run.last_month) - extract(year from run.first_month)) * 12
                           + extract(month from run.last_month) - extract(month from run.first_month) + 1
  )
  or exists (select 1 from public.missing_first_part_periods(ws, today))
$$;

revoke all on function public.missing_first_part_periods(uuid, date), public.rent_cycles_missing(uuid, date)
  from public, anon, authenticated;

-- As in 006, but for the question asked first.
create or replace function public.generate_due_rent_charges(p_workspace_id uuid)
returns table (tenancy_id uuid, succeeded boolean, charges_created integer, error_message text)
language plpgsql security definer
set search_path = public
as $$
declare
  today date := public.business_today();
  items jsonb;
  outcome jsonb := '{"counts": {}, "failures": {}}';
begin
  perform public.assert_workspace_member(p_workspace_id);
  if public.rent_cycles_missing(p_workspace_id, today) then
    perform pg_advisory_xact_lock(hashtextextended('generate_due_rent_charges:' || p_workspace_id::text, 0));
    select jsonb_agg(to_jsonb(m) order by m.tenancy_id, m.due_date) into items
    from public.missing_rent_cycles(p_workspace_id, today) m;
    if items is not null then
      outcome := public.book_per_tenancy(p_workspace_id, items, 'public.book_rent_cycles');
    end if;
  end if;
  return query
    select tn.id, not (outcome -> 'failures' ? tn.id::text), coalesce((outcome -> 'counts' ->> tn.id::text)::int, 0),
           outcome -> 'failures' ->> tn.id::text
    from public.tenancies tn
    where tn.workspace_id = p_workspace_id and tn.state = 'active'
    order by tn.created_at, tn.id;
end
$$;

-- Utility bills: creation with the inputs checked against the total (table constraints), no two
-- bills of a unit and utility over overlapping periods, and the monthly bills of fixed
-- configurations that bill themselves.

-- A bill whose period overlaps another bill of the same unit and utility is refused as a duplicate
-- (23505). Bills of one unit are serialised through its row.
create or replace function public.utility_charges_refuse_overlap() returns trigger
language plpgsql security definer
set search_path = public
as $$
begin
  if new.period_start is null or new.period_end is null or new.period_end < new.period_start then
    return new;  -- left to the period check
  end if;
  perform 1 from public.units where id = new.unit_id for update;
  if exists (
    select 1 from public.utility_charges b
    where b.unit_id = new.unit_id and b.utility_type = new.utility_type and b.id <> new.id
      and b.period_start <= new.period_end and new.period_start <= b.period_end) then
    raise exception 'a bill for this billing period already exists (% to %)', new.period_start, new.period_end
      using errcode = '23505';
  end if;
  return new;
end
$$;
revoke all on function public.utility_charges_refuse_overlap() from public, anon, authenticated;

create trigger utility_charges_refuse_overlap before insert or update of period_start, period_end, unit_id, utility_type
  on public.utility_charges for each row execute function public.utility_charges_refuse_overlap();

create index if not exists utility_charges_unit_type_period_idx
  on public.utility_charges (unit_id, utility_type, period_end desc);

create or replace function public.create_utility_charge(
  p_workspace_id uuid, p_unit_id uuid, p_tenancy_id uuid, p_utility_type text, p_billing_mode text,
  p_period_start date, p_period_end date, p_previous_reading numeric, p_current_reading numeric,
  p_rate_minor_units bigint, p_fixed_charge_minor_units bigint, p_total_amount_minor_units bigint)
returns public.utility_charges
language plpgsql security definer
set search_path = public
as $$
declare
  ledger_id uuid;
  result public.utility_charges;
begin
  perform public.assert_workspace_member(p_workspace_id);
  if not exists (select 1 from public.units where id = p_unit_id and workspace_id = p_workspace_id) then
    raise exception 'unit % not found in workspace %', p_unit_id, p_workspace_id;
  end if;
  if p_tenancy_id is not null
     and not exists (select 1 from public.tenancies where id = p_tenancy_id and workspace_id = p_workspace_id) then
    raise exception 'tenancy % not found in workspace %', p_tenancy_id, p_workspace_id;
  end if;
  if p_total_amount_minor_units is null then
    raise exception 'the bill total is required' using errcode = '23514';
  end if;

  -- Only a bill with a tenancy can be paid: it alone gets a ledger charge and a status.
  if p_tenancy_id is not null then
    insert into public.charges (workspace_id, tenancy_id, charge_type, amount_minor_units)
    values (p_workspace_id, p_tenancy_id, 'utility', p_total_amount_minor_units) returning id into ledger_id;
  end if;
  insert into public.utility_charges (workspace_id, unit_id, tenancy_id, utility_type, billing_mode, period_start,
    period_end, previous_reading, current_reading, rate_minor_units, fixed_charge_minor_units, total_amount_minor_units,
    status, charge_id, meter_number_snapshot)
  values (p_workspace_id, p_unit_id, p_tenancy_id, p_utility_type, p_billing_mode, p_period_start, p_period_end,
    p_previous_reading, p_current_reading, p_rate_minor_units, p_fixed_charge_minor_units, p_total_amount_minor_units,
    case when p_tenancy_id is null then null when p_total_amount_minor_units <= 0 then 'paid' else 'unpaid' end,
    ledger_id,
    (select c.meter_number from public.utility_configs c
     where c.unit_id = p_unit_id and c.utility_type = p_utility_type and c.archived_at is null))
  returning * into result;
  return result;
end
$$;

-- The months still to bill for fixed configurations that bill themselves: for a unit with an active
-- tenancy, each calendar month from the day after the unit's last bill of that utility (or from the
-- later of the automatic-billing start and the tenancy's start) whose first day has come.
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
  where d.first_start <= today
$$;

create or replace function public.book_utility_periods(ws uuid, periods jsonb) returns table (tenancy_id uuid, created integer)
language sql
set search_path = public
as $$
  with p as (
    select (e ->> 'tenancy_id')::uuid as tenancy_id, (e ->> 'unit_id')::uuid as unit_id, e ->> 'utility_type' as utility_type,
           (e ->> 'period_start')::date as period_start, (e ->> 'period_end')::date as period_end,
           (e ->> 'amount_minor_units')::bigint as amount, e ->> 'meter_number' as meter_number,
           gen_random_uuid() as ledger_id, o as ord
    from jsonb_array_elements(periods) with ordinality as x(e, o)
  ),
  ledger as (
    insert into public.charges (id, workspace_id, tenancy_id, charge_type, amount_minor_units)
    select ledger_id, ws, tenancy_id, 'utility', amount from p order by ord
  ),
  booked as (
    insert into public.utility_charges (workspace_id, unit_id, tenancy_id, utility_type, billing_mode, period_start,
      period_end, fixed_charge_minor_units, total_amount_minor_units, status, charge_id, meter_number_snapshot)
    select ws, unit_id, tenancy_id, utility_type, 'fixed', period_start, period_end, amount, amount,
           case when amount <= 0 then 'paid' else 'unpaid' end, ledger_id, meter_number
    from p order by ord
    returning tenancy_id
  )
  select b.tenancy_id, count(*)::int from booked b group by b.tenancy_id
$$;

-- Books generated items (each naming its tenancy_id) with the given booking function: all in one
-- statement, or, should that fail, tenancy by tenancy, so that one tenancy's failure is reported for
-- it alone. Returns {"counts": {tenancy: created}, "failures": {tenancy: message}}.
create or replace function public.book_per_tenancy(ws uuid, items jsonb, booker regproc) returns jsonb
language plpgsql
set search_path = public
as $$
declare
  counts jsonb := '{}';
  failures jsonb := '{}';
  part jsonb;
  t uuid;
  n integer;
begin
  begin
    execute format('select coalesce(jsonb_object_agg(b.tenancy_id, b.created), ''{}'') from %s($1, $2) b', booker)
      into counts using ws, items;
  exception when others then
    counts := '{}';
    for t in select distinct (e ->> 'tenancy_id')::uuid from jsonb_array_elements(items) e loop
      begin
        select jsonb_agg(e) into part from jsonb_array_elements(items) e where (e ->> 'tenancy_id')::uuid = t;
        execute format('select coalesce(sum(b.created), 0)::int from %s($1, $2) b', booker) into n using ws, part;
        counts := counts || jsonb_build_object(t::text, n);
      exception when others then
        failures := failures || jsonb_build_object(t::text, sqlerrm);
      end;
    end loop;
  end;
  return jsonb_build_object('counts', counts, 'failures', failures);
end
$$;

-- The three generators run on every visit of the rent overview. When nothing is due they only read;
-- otherwise they serialise on the workspace, look again and book what is still missing.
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
  if exists (select 1 from public.missing_rent_cycles(p_workspace_id, today)) then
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

create or replace function public.generate_late_fees(p_workspace_id uuid)
returns table (tenancy_id uuid, succeeded boolean, fees_created integer, error_message text)
language plpgsql security definer
set search_path = public
as $$
declare
  today date := public.business_today();
  items jsonb;
  outcome jsonb := '{"counts": {}, "failures": {}}';
begin
  perform public.assert_workspace_member(p_workspace_id);
  if exists (select 1 from public.late_fee_candidates(p_workspace_id, today)) then
    perform pg_advisory_xact_lock(hashtextextended('generate_late_fees:' || p_workspace_id::text, 0));
    select jsonb_agg(to_jsonb(c) order by c.tenancy_id, c.rent_charge_id) into items
    from public.late_fee_candidates(p_workspace_id, today) c;
    if items is not null then
      outcome := public.book_per_tenancy(p_workspace_id, items, 'public.book_late_fees');
    end if;
  end if;
  return query
    select tn.id, not (outcome -> 'failures' ? tn.id::text), coalesce((outcome -> 'counts' ->> tn.id::text)::int, 0),
           outcome -> 'failures' ->> tn.id::text
    from public.tenancies tn
    join public.late_fee_rules lr on lr.tenancy_id = tn.id
    where tn.workspace_id = p_workspace_id and tn.state = 'active'
    order by tn.created_at, tn.id;
end
$$;

create or replace function public.generate_due_utility_charges(p_workspace_id uuid)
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
  if exists (select 1 from public.missing_utility_periods(p_workspace_id, today)) then
    perform pg_advisory_xact_lock(hashtextextended('generate_due_utility_charges:' || p_workspace_id::text, 0));
    select jsonb_agg(to_jsonb(m) order by m.unit_id, m.utility_type, m.period_start) into items
    from public.missing_utility_periods(p_workspace_id, today) m;
    if items is not null then
      outcome := public.book_per_tenancy(p_workspace_id, items, 'public.book_utility_periods');
    end if;
  end if;
  return query
    select tn.id, not (outcome -> 'failures' ? tn.id::text), coalesce((outcome -> 'counts' ->> tn.id::text)::int, 0),
           outcome -> 'failures' ->> tn.id::text
    from public.tenancies tn
    where tn.workspace_id = p_workspace_id and tn.state = 'active'
      and exists (select 1 from public.utility_configs c
                  where c.unit_id = tn.unit_id and c.archived_at is null and c.billing_mode = 'fixed'
                    and c.auto_bill_start_date is not null and c.default_fixed_charge_minor_units is not null)
    order by tn.created_at, tn.id;
end
$$;

revoke all on function public.missing_utility_periods(uuid, date), public.book_utility_periods(uuid, jsonb),
  public.book_per_tenancy(uuid, jsonb, regproc) from public, anon, authenticated;
revoke all on function public.create_utility_charge(uuid, uuid, uuid, text, text, date, date, numeric, numeric, bigint,
  bigint, bigint), public.generate_due_utility_charges(uuid) from public, anon;
grant execute on function public.create_utility_charge(uuid, uuid, uuid, text, text, date, date, numeric, numeric, bigint,
  bigint, bigint), public.generate_due_utility_charges(uuid) to authenticated;

-- Server functions of the rent ledger: charges, the generation of due rent and late fees, late-fee
-- waivers and the recording of payments with their allocations and receipt.
--
-- Every function checks that the caller is a member of the workspace (42501 otherwise) and refuses
-- with messages whose words the client's error mapping looks for ("amount_minor_units must be",
-- "not found in workspace", "exceed payment amount", ...). Keep those words.

-- ---------------------------------------------------------------------------------------------
-- The business day: the local date of the landlord, not the server's UTC date.

create table public.backend_settings (
  id boolean primary key default true constraint backend_settings_single_row_chk check (id),
  business_time_zone text not null default 'Asia/Kolkata',
  updated_at timestamptz not null default clock_timestamp()
);
insert into public.backend_settings (id) values (true);
alter table public.backend_settings enable row level security;
revoke all on table public.backend_settings from public, anon, authenticated;

create or replace function public.business_today() returns date
language sql stable security definer
set search_path = public
as $$
  select (now() at time zone coalesce((select business_time_zone from public.backend_settings where id), 'Asia/Kolkata'))::date
$$;

-- Raises 42501 unless the signed-in user is a member of the workspace.
create or replace function public.assert_workspace_member(ws uuid) returns void
language plpgsql stable security definer
set search_path = public
as $$
begin
  if auth.uid() is null or ws is null or not public.is_workspace_member(ws) then
    raise exception 'user % is not a member of workspace %', coalesce(auth.uid()::text, '(none)'), ws
      using errcode = '42501';
  end if;
end
$$;

-- Stored status of a charge from what has been allocated to it.
create or replace function public.charge_status(amount bigint, allocated bigint, unpaid_word text) returns text
language sql immutable
as $$
  select case when allocated >= amount then 'paid' when allocated > 0 then 'partial' else unpaid_word end
$$;

-- The due date of a rent cycle in a month: the anchor day, or the month's last day when the month
-- is shorter.
create or replace function public.rent_cycle_due_date(month_start date, anchor_day integer) returns date
language sql immutable
as $$
  select make_date(extract(year from month_start)::int, extract(month from month_start)::int,
                   least(anchor_day, extract(day from (month_start + interval '1 month' - interval '1 day'))::int))
$$;

-- The monthly rent cycles of the workspace's active tenancies that have fallen due by `today` and are
-- not charged yet. A cycle counts as charged when the tenancy has any rent charge due in the same
-- calendar month, so that a charge added by hand for the month is never doubled.
create or replace function public.missing_rent_cycles(ws uuid, today date)
returns table (tenancy_id uuid, due_date date, amount_minor_units bigint)
language sql stable
set search_path = public
as $$
  select t.id, c.due_date, t.agreed_rent_minor_units
  from public.tenancies t
  cross join lateral (
    select public.rent_cycle_due_date(m::date, coalesce(t.due_day, extract(day from t.start_date)::int)) as due_date
    from generate_series(date_trunc('month', t.start_date), date_trunc('month', today), interval '1 month') m
  ) c
  where t.workspace_id = ws and t.state = 'active'
    and c.due_date >= t.start_date and c.due_date <= today
    and (t.end_date is null or c.due_date <= t.end_date)
    and not exists (
      select 1 from public.rent_charges r
      where r.tenancy_id = t.id
        and r.due_date >= date_trunc('month', c.due_date)::date
        and r.due_date < (date_trunc('month', c.due_date) + interval '1 month')::date)
  order by t.id, c.due_date
$$;

-- ---------------------------------------------------------------------------------------------
-- Charges

create or replace function public.create_rent_charge(p_workspace_id uuid, p_tenancy_id uuid, p_due_date date,
                                                     p_amount_minor_units bigint)
returns public.rent_charges
language plpgsql security definer
set search_path = public
as $$
declare
  ledger_id uuid;
  result public.rent_charges;
begin
  perform public.assert_workspace_member(p_workspace_id);
  if p_amount_minor_units is null or p_amount_minor_units <= 0 then
    raise exception 'amount_minor_units must be greater than zero';
  end if;
  if not exists (select 1 from public.tenancies where id = p_tenancy_id and workspace_id = p_workspace_id) then
    raise exception 'tenancy % not found in workspace %', p_tenancy_id, p_workspace_id;
  end if;
  if p_due_date is null then
    raise exception 'a due date is required' using errcode = '23514';
  end if;
  insert into public.charges (workspace_id, tenancy_id, charge_type, amount_minor_units)
  values (p_workspace_id, p_tenancy_id, 'rent', p_amount_minor_units) returning id into ledger_id;
  insert into public.rent_charges (workspace_id, tenancy_id, charge_id, due_date, amount_minor_units, status)
  values (p_workspace_id, p_tenancy_id, ledger_id, p_due_date, p_amount_minor_units, 'pending')
  returning * into result;
  return result;
end
$$;

create or replace function public.create_other_charge(p_workspace_id uuid, p_tenancy_id uuid, p_description text,
                                                      p_amount_minor_units bigint, p_charge_date date)
returns public.other_charges
language plpgsql security definer
set search_path = public
as $$
declare
  ledger_id uuid;
  result public.other_charges;
begin
  perform public.assert_workspace_member(p_workspace_id);
  if p_amount_minor_units is null or p_amount_minor_units <= 0 then
    raise exception 'amount_minor_units must be greater than zero';
  end if;
  if p_description is null or btrim(p_description) = '' then
    raise exception 'a description is required';
  end if;
  if not exists (select 1 from public.tenancies where id = p_tenancy_id and workspace_id = p_workspace_id) then
    raise exception 'tenancy % not found in workspace %', p_tenancy_id, p_workspace_id;
  end if;
  if p_charge_date is null then
    raise exception 'a charge date is required' using errcode = '23514';
  end if;
  insert into public.charges (workspace_id, tenancy_id, charge_type, amount_minor_units)
  values (p_workspace_id, p_tenancy_id, 'other', p_amount_minor_units) returning id into ledger_id;
  insert into public.other_charges (workspace_id, tenancy_id, charge_id, description, amount_minor_units, status, charge_date)
  values (p_workspace_id, p_tenancy_id, ledger_id, btrim(p_description), p_amount_minor_units, 'unpaid', p_charge_date)
  returning * into result;
  return result;
end
$$;

-- ---------------------------------------------------------------------------------------------
-- Generation of due rent. Runs on every visit of the rent overview: when nothing is missing it only
-- reads. Missing cycles are booked in one statement; should that fail, each tenancy is booked on its
-- own so that one tenancy's failure is reported in its row and does not stop the others.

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
    insert into public.rent_charges (workspace_id, tenancy_id, charge_id, due_date, amount_minor_units, status)
    select ws, tenancy_id, ledger_id, due_date, amount, 'pending' from c order by ord
    returning tenancy_id
  )
  select b.tenancy_id, count(*)::int from booked b group by b.tenancy_id
$$;

create or replace function public.generate_due_rent_charges(p_workspace_id uuid)
returns table (tenancy_id uuid, succeeded boolean, charges_created integer, error_message text)
language plpgsql security definer
set search_path = public
as $$
declare
  today date := public.business_today();
  missing jsonb;
  per_tenancy jsonb;
  counts jsonb := '{}';
  failures jsonb := '{}';
  t uuid;
  n integer;
begin
  perform public.assert_workspace_member(p_workspace_id);

  if exists (select 1 from public.missing_rent_cycles(p_workspace_id, today)) then
    -- Serialise bookings of one workspace, then look again: a concurrent run may have booked them.
    perform pg_advisory_xact_lock(hashtextextended('generate_due_rent_charges:' || p_workspace_id::text, 0));
    select jsonb_agg(to_jsonb(m)) into missing from public.missing_rent_cycles(p_workspace_id, today) m;
    if missing is not null then
      begin
        select coalesce(jsonb_object_agg(b.tenancy_id, b.created), '{}') into counts
        from public.book_rent_cycles(p_workspace_id, missing) b;
      exception when others then
        counts := '{}';
        for t in select distinct (e ->> 'tenancy_id')::uuid from jsonb_array_elements(missing) e loop
          begin
            select jsonb_agg(e) into per_tenancy from jsonb_array_elements(missing) e where (e ->> 'tenancy_id')::uuid = t;
            select coalesce(sum(b.created), 0) into n from public.book_rent_cycles(p_workspace_id, per_tenancy) b;
            counts := counts || jsonb_build_object(t::text, n);
          exception when others then
            failures := failures || jsonb_build_object(t::text, sqlerrm);
          end;
        end loop;
      end;
    end if;
  end if;

  return query
    select tn.id, not (failures ? tn.id::text), coalesce((counts ->> tn.id::text)::int, 0), failures ->> tn.id::text
    from public.tenancies tn
    where tn.workspace_id = p_workspace_id and tn.state = 'active'
    order by tn.created_at, tn.id;
end
$$;

-- ---------------------------------------------------------------------------------------------
-- Late fees. One fee per rent charge that is still owed once its grace period has passed:
-- flat fees in paise; percentage and daily interest in hundredths of a percent of the outstanding
-- rent; capped; halves rounded away from zero. A fee is never created twice for a rent charge, so a
-- waived fee stays waived. Daily interest keeps growing (up to the cap) while the fee is unpaid and
-- untouched; it never shrinks.

create or replace function public.late_fee_candidates(ws uuid, today date)
returns table (tenancy_id uuid, rent_charge_id uuid, fee_id uuid, current_amount bigint, amount_minor_units bigint)
language sql stable
set search_path = public
as $$
  with owed as (
    select r.id, r.tenancy_id, r.due_date, lr.fee_type, lr.fee_value, lr.grace_period_days, lr.cap_minor_units,
           r.amount_minor_units - coalesce((select sum(a.amount_minor_units) from public.payment_allocations a
                                            where a.rent_charge_id = r.id), 0) as outstanding
    from public.tenancies t
    join public.late_fee_rules lr on lr.tenancy_id = t.id
    join public.rent_charges r on r.tenancy_id = t.id
    where t.workspace_id = ws and t.state = 'active' and r.status <> 'paid'
      and today > r.due_date + lr.grace_period_days
  ),
  priced as (
    select o.*, f.id as fee_id, f.amount_minor_units as current_amount,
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
             and not exists (select 1 from public.payment_allocations a
                             join public.late_fee_charges f on f.charge_id = a.charge_id where f.id = p.fee_id)))
  order by p.tenancy_id, p.id
$$;

create or replace function public.book_late_fees(ws uuid, fees jsonb) returns table (tenancy_id uuid, created integer)
language sql
set search_path = public
as $$
  with c as (
    select (e ->> 'tenancy_id')::uuid as tenancy_id, (e ->> 'rent_charge_id')::uuid as rent_charge_id,
           (e ->> 'fee_id')::uuid as fee_id, (e ->> 'amount_minor_units')::bigint as amount,
           gen_random_uuid() as ledger_id, o as ord
    from jsonb_array_elements(fees) with ordinality as x(e, o)
  ),
  ledger as (
    insert into public.charges (id, workspace_id, tenancy_id, charge_type, amount_minor_units)
    select ledger_id, ws, tenancy_id, 'late_fee', amount from c where fee_id is null order by ord
  ),
  booked as (
    insert into public.late_fee_charges (workspace_id, tenancy_id, charge_id, source_rent_charge_id, amount_minor_units, status)
    select ws, tenancy_id, ledger_id, rent_charge_id, amount, 'unpaid' from c where fee_id is null order by ord
    returning tenancy_id
  ),
  grown as (
    update public.late_fee_charges f set amount_minor_units = c.amount
    from c where c.fee_id = f.id
    returning f.charge_id, f.amount_minor_units
  ),
  grown_ledger as (
    update public.charges l set amount_minor_units = g.amount_minor_units from grown g where l.id = g.charge_id
  )
  select b.tenancy_id, count(*)::int from booked b group by b.tenancy_id
$$;

create or replace function public.generate_late_fees(p_workspace_id uuid)
returns table (tenancy_id uuid, succeeded boolean, fees_created integer, error_message text)
language plpgsql security definer
set search_path = public
as $$
declare
  today date := public.business_today();
  due jsonb;
  per_tenancy jsonb;
  counts jsonb := '{}';
  failures jsonb := '{}';
  t uuid;
  n integer;
begin
  perform public.assert_workspace_member(p_workspace_id);

  if exists (select 1 from public.late_fee_candidates(p_workspace_id, today)) then
    perform pg_advisory_xact_lock(hashtextextended('generate_late_fees:' || p_workspace_id::text, 0));
    select jsonb_agg(to_jsonb(c)) into due from public.late_fee_candidates(p_workspace_id, today) c;
    if due is not null then
      begin
        select coalesce(jsonb_object_agg(b.tenancy_id, b.created), '{}') into counts
        from public.book_late_fees(p_workspace_id, due) b;
      exception when others then
        counts := '{}';
        for t in select distinct (e ->> 'tenancy_id')::uuid from jsonb_array_elements(due) e loop
          begin
            select jsonb_agg(e) into per_tenancy from jsonb_array_elements(due) e where (e ->> 'tenancy_id')::uuid = t;
            select coalesce(sum(b.created), 0) into n from public.book_late_fees(p_workspace_id, per_tenancy) b;
            counts := counts || jsonb_build_object(t::text, n);
          exception when others then
            failures := failures || jsonb_build_object(t::text, sqlerrm);
          end;
        end loop;
      end;
    end if;
  end if;

  return query
    select tn.id, not (failures ? tn.id::text), coalesce((counts ->> tn.id::text)::int, 0), failures ->> tn.id::text
    from public.tenancies tn
    join public.late_fee_rules lr on lr.tenancy_id = tn.id
    where tn.workspace_id = p_workspace_id and tn.state = 'active'
    order by tn.created_at, tn.id;
end
$$;

create or replace function public.waive_late_fee_charge(p_workspace_id uuid, p_late_fee_charge_id uuid,
                                                        p_reason_code text, p_reason text)
returns public.late_fee_adjustments
language plpgsql security definer
set search_path = public
as $$
declare
  fee public.late_fee_charges;
  result public.late_fee_adjustments;
begin
  perform public.assert_workspace_member(p_workspace_id);
  select * into fee from public.late_fee_charges
  where id = p_late_fee_charge_id and workspace_id = p_workspace_id
  for update;
  if not found then
    raise exception 'late fee charge % not found in workspace %', p_late_fee_charge_id, p_workspace_id;
  end if;
  if p_reason is null or btrim(p_reason) = '' then
    raise exception 'a reason is required';
  end if;
  if p_reason_code is null or p_reason_code not in ('waived', 'reversed', 'corrected') then
    raise exception 'unknown adjustment reason code %', p_reason_code;
  end if;
  if exists (select 1 from public.late_fee_adjustments where late_fee_charge_id = fee.id) then
    raise exception 'late fee charge % has already been adjusted', fee.id;
  end if;
  if exists (select 1 from public.payment_allocations where charge_id = fee.charge_id) then
    raise exception 'late fee charge % has already collected a payment', fee.id;
  end if;
  insert into public.late_fee_adjustments (workspace_id, late_fee_charge_id, reason_code, reason, created_by)
  values (p_workspace_id, fee.id, p_reason_code, btrim(p_reason), auth.uid())
  returning * into result;
  return result;
end
$$;

-- ---------------------------------------------------------------------------------------------
-- Payments. One transaction books the payment, its allocations (rent by the rent charge's id,
-- every other kind by its ledger charge), the new statuses of the charges paid and the receipt.
-- The charge rows are locked before anything is summed, so two payments on one charge cannot
-- both allocate its last rupee.

create or replace function public.next_receipt_number(ws uuid) returns text
language sql
set search_path = public
as $$
  insert into public.receipt_counters as rc (workspace_id, last_number) values (ws, 1)
  on conflict (workspace_id) do update set last_number = rc.last_number + 1
  returning 'RCT-' || lpad(last_number::text, 6, '0')
$$;

create or replace function public.record_payment_with_allocations(
  p_workspace_id uuid, p_tenancy_id uuid, p_amount_minor_units bigint, p_method text, p_paid_at timestamp,
  p_reference_note text, p_allocations jsonb)
returns public.payments
language plpgsql security definer
set search_path = public
as $$
declare
  tn public.tenancies;
  pay public.payments;
  line jsonb;
  kind text;
  ref uuid;
  amt bigint;
  allocated_total bigint := 0;
  charge_amount bigint;
  charge_tenancy uuid;
  ledger_id uuid;
  already bigint;
  lines jsonb := coalesce(p_allocations, '[]'::jsonb);
begin
  perform public.assert_workspace_member(p_workspace_id);
  if p_amount_minor_units is null or p_amount_minor_units <= 0 then
    raise exception 'amount_minor_units must be greater than zero';
  end if;
  select * into tn from public.tenancies where id = p_tenancy_id and workspace_id = p_workspace_id;
  if not found then
    raise exception 'tenancy % not found in workspace %', p_tenancy_id, p_workspace_id;
  end if;
  if p_method is null or p_method not in ('upi', 'bank', 'cash') then
    raise exception 'payment method % cannot be recorded here', coalesce(p_method, '(none)');
  end if;
  if p_paid_at is null then
    raise exception 'the payment time is required';
  end if;
  if jsonb_typeof(lines) <> 'array' then
    raise exception 'allocations must be a list';
  end if;

  -- Lock every charge the lines name, in one order, before reading what was paid on them.
  perform 1 from public.rent_charges where id in (
    select (e ->> 'charge_ref_id')::uuid from jsonb_array_elements(lines) e where e ->> 'charge_type' = 'rent')
    order by id for update;
  perform 1 from public.utility_charges where id in (
    select (e ->> 'charge_ref_id')::uuid from jsonb_array_elements(lines) e where e ->> 'charge_type' = 'utility')
    order by id for update;
  perform 1 from public.late_fee_charges where id in (
    select (e ->> 'charge_ref_id')::uuid from jsonb_array_elements(lines) e where e ->> 'charge_type' = 'late_fee')
    order by id for update;
  perform 1 from public.other_charges where id in (
    select (e ->> 'charge_ref_id')::uuid from jsonb_array_elements(lines) e where e ->> 'charge_type' = 'other')
    order by id for update;

  insert into public.payments (workspace_id, tenancy_id, amount_minor_units, method, paid_at, reference_note, created_by)
  values (p_workspace_id, p_tenancy_id, p_amount_minor_units, p_method, p_paid_at, p_reference_note, auth.uid())
  returning * into pay;

  for line in select e from jsonb_array_elements(lines) e loop
    kind := line ->> 'charge_type';
    ref := (line ->> 'charge_ref_id')::uuid;
    amt := (line ->> 'amount_minor_units')::bigint;
    if amt is null or amt <= 0 then
      raise exception 'amount_minor_units must be greater than zero';
    end if;
    allocated_total := allocated_total + amt;
    if allocated_total > p_amount_minor_units then
      raise exception 'allocations exceed payment amount';
    end if;

    if kind = 'rent' then
      select r.amount_minor_units, r.tenancy_id into charge_amount, charge_tenancy
      from public.rent_charges r where r.id = ref and r.workspace_id = p_workspace_id;
      if not found then
        raise exception 'rent charge % not found in workspace %', ref, p_workspace_id;
      end if;
      if charge_tenancy <> p_tenancy_id then
        raise exception 'charge % belongs to a different tenancy than this payment', ref;
      end if;
      select coalesce(sum(a.amount_minor_units), 0) into already from public.payment_allocations a where a.rent_charge_id = ref;
      if already + amt > charge_amount then
        raise exception 'allocations exceed rent charge amount';
      end if;
      insert into public.payment_allocations (workspace_id, payment_id, rent_charge_id, amount_minor_units)
      values (p_workspace_id, pay.id, ref, amt);
      update public.rent_charges set status = public.charge_status(charge_amount, already + amt, 'pending') where id = ref;

    elsif kind in ('utility', 'late_fee', 'other') then
      if kind = 'utility' then
        select u.total_amount_minor_units, u.tenancy_id, u.charge_id into charge_amount, charge_tenancy, ledger_id
        from public.utility_charges u where u.id = ref and u.workspace_id = p_workspace_id;
        if not found then
          raise exception 'utility charge % not found in workspace %', ref, p_workspace_id;
        end if;
        if ledger_id is null or charge_tenancy is null then
          raise exception 'utility charge % is not payable', ref;
        end if;
      elsif kind = 'late_fee' then
        select f.amount_minor_units, f.tenancy_id, f.charge_id into charge_amount, charge_tenancy, ledger_id
        from public.late_fee_charges f where f.id = ref and f.workspace_id = p_workspace_id;
        if not found then
          raise exception 'late fee charge % not found in workspace %', ref, p_workspace_id;
        end if;
        if exists (select 1 from public.late_fee_adjustments ad where ad.late_fee_charge_id = ref) then
          raise exception 'late fee charge % has been waived, reversed, or corrected and can no longer be paid', ref;
        end if;
      else
        select o.amount_minor_units, o.tenancy_id, o.charge_id into charge_amount, charge_tenancy, ledger_id
        from public.other_charges o where o.id = ref and o.workspace_id = p_workspace_id;
        if not found then
          raise exception 'other charge % not found in workspace %', ref, p_workspace_id;
        end if;
      end if;
      if charge_tenancy <> p_tenancy_id then
        raise exception 'charge % belongs to a different tenancy than this payment', ref;
      end if;
      select coalesce(sum(a.amount_minor_units), 0) into already from public.payment_allocations a where a.charge_id = ledger_id;
      if already + amt > charge_amount then
        raise exception 'allocations exceed % charge amount', replace(kind, '_', ' ');
      end if;
      insert into public.payment_allocations (workspace_id, payment_id, charge_id, amount_minor_units)
      values (p_workspace_id, pay.id, ledger_id, amt);
      if kind = 'utility' then
        update public.utility_charges set status = public.charge_status(charge_amount, already + amt, 'unpaid') where id = ref;
      elsif kind = 'late_fee' then
        update public.late_fee_charges set status = public.charge_status(charge_amount, already + amt, 'unpaid') where id = ref;
      else
        update public.other_charges set status = public.charge_status(charge_amount, already + amt, 'unpaid') where id = ref;
      end if;

    else
      raise exception 'unknown charge_type %', coalesce(kind, '(none)');
    end if;
  end loop;

  insert into public.payment_receipt_snapshots (workspace_id, payment_id, receipt_number, tenant_name, property_name,
                                                unit_label, workspace_name)
  select p_workspace_id, pay.id, public.next_receipt_number(p_workspace_id), coalesce(te.full_name, ''),
         coalesce(pr.name, ''), coalesce(u.label, ''), coalesce(w.name, '')
  from public.workspaces w
  left join public.units u on u.id = tn.unit_id
  left join public.properties pr on pr.id = u.property_id
  left join public.tenants te on te.id = tn.tenant_id
  where w.id = p_workspace_id;

  return pay;
end
$$;

-- ---------------------------------------------------------------------------------------------
-- Who may call what.

revoke all on function public.business_today(), public.assert_workspace_member(uuid),
  public.charge_status(bigint, bigint, text), public.rent_cycle_due_date(date, integer),
  public.missing_rent_cycles(uuid, date), public.book_rent_cycles(uuid, jsonb),
  public.late_fee_candidates(uuid, date), public.book_late_fees(uuid, jsonb), public.next_receipt_number(uuid)
  from public, anon, authenticated;

revoke all on function public.create_rent_charge(uuid, uuid, date, bigint),
  public.create_other_charge(uuid, uuid, text, bigint, date), public.generate_due_rent_charges(uuid),
  public.generate_late_fees(uuid), public.waive_late_fee_charge(uuid, uuid, text, text),
  public.record_payment_with_allocations(uuid, uuid, bigint, text, timestamp, text, jsonb)
  from public, anon;
grant execute on function public.create_rent_charge(uuid, uuid, date, bigint),
  public.create_other_charge(uuid, uuid, text, bigint, date), public.generate_due_rent_charges(uuid),
  public.generate_late_fees(uuid), public.waive_late_fee_charge(uuid, uuid, text, text),
  public.record_payment_with_allocations(uuid, uuid, bigint, text, timestamp, text, jsonb)
  to authenticated;

-- Move-out settlement: the preview of what a tenancy owes at its move-out date, the settlement that
-- applies the deposit, refunds the rest, credits rent paid beyond the prorated last period and ends
-- the tenancy, its statement, and refunds of tenant credits.
--
-- The current rent cycle uses the rule of the rent generation: cycles start on the scheduled due
-- dates (the due day, else the start date's day, the month's last day in a shorter month); the first
-- cycle starts on the start date. Rent of the cycle holding the move-out date is prorated by days,
-- move-out day included, halves rounded away from zero.

create or replace function public.settlement_figures(p_tenancy_id uuid, p_move_out_date date)
returns table (
  current_cycle_due_date date, current_cycle_rent_charge_ids uuid[], prorated_current_cycle_liability bigint,
  current_cycle_already_charged bigint, current_cycle_paid bigint, current_cycle_remaining bigint,
  other_rent_outstanding bigint, utility_outstanding bigint, late_fee_outstanding bigint,
  other_charges_outstanding bigint, deposit_id uuid, deposit_balance bigint)
language plpgsql stable
set search_path = public
as $$
declare
  tn public.tenancies;
  anchor integer;
  month_of_d date;
  sched date;
  next_sched date;
  cycle_start date;
  cc uuid[];
  charged bigint;
  paid bigint;
  raw bigint;
  liability bigint;
begin
  select * into tn from public.tenancies where id = p_tenancy_id;
  anchor := coalesce(tn.due_day, extract(day from tn.start_date)::int);
  month_of_d := date_trunc('month', p_move_out_date::timestamp)::date;
  sched := public.rent_cycle_due_date(month_of_d, anchor);
  if sched > p_move_out_date then
    sched := public.rent_cycle_due_date((month_of_d - interval '1 month')::date, anchor);
  end if;
  next_sched := public.rent_cycle_due_date((date_trunc('month', sched::timestamp) + interval '1 month')::date, anchor);
  cycle_start := greatest(sched, tn.start_date);

  -- The cycle's rent charges: those due on its first day; failing that, a charge added by hand in the
  -- same calendar month within the cycle's month, which the rent generation also takes for the cycle.
  select array_agg(r.id order by r.created_at, r.id) into cc
  from public.rent_charges r where r.tenancy_id = tn.id and r.due_date = cycle_start;
  if cc is null then
    select r.due_date into current_cycle_due_date
    from public.rent_charges r
    where r.tenancy_id = tn.id and r.due_date >= greatest(date_trunc('month', sched::timestamp)::date, tn.start_date)
      and r.due_date < (date_trunc('month', sched::timestamp) + interval '1 month')::date and r.due_date < next_sched
    order by r.due_date limit 1;
    if current_cycle_due_date is not null then
      select array_agg(r.id order by r.created_at, r.id) into cc
      from public.rent_charges r where r.tenancy_id = tn.id and r.due_date = current_cycle_due_date;
    end if;
  end if;
  current_cycle_due_date := coalesce(current_cycle_due_date, cycle_start);
  cc := coalesce(cc, '{}');

  select coalesce(sum(r.amount_minor_units), 0) into charged from public.rent_charges r where r.id = any (cc);
  select coalesce(sum(a.amount_minor_units), 0) into paid from public.payment_allocations a where a.rent_charge_id = any (cc);
  raw := round(tn.agreed_rent_minor_units::numeric * (p_move_out_date - cycle_start + 1) / (next_sched - sched))::bigint;
  liability := case when charged = 0 then raw else least(raw, charged) end;

  current_cycle_rent_charge_ids := cc;
  prorated_current_cycle_liability := liability;
  current_cycle_already_charged := charged;
  current_cycle_paid := paid;
  current_cycle_remaining := greatest(liability - paid, 0);

  select coalesce(sum(greatest(r.amount_minor_units - coalesce(
           (select sum(a.amount_minor_units) from public.payment_allocations a where a.rent_charge_id = r.id), 0), 0)), 0)
  into other_rent_outstanding
  from public.rent_charges r where r.tenancy_id = tn.id and not (r.id = any (cc));

  select coalesce(sum(greatest(u.total_amount_minor_units - coalesce(
           (select sum(a.amount_minor_units) from public.payment_allocations a where a.charge_id = u.charge_id), 0), 0)), 0)
  into utility_outstanding
  from public.utility_charges u where u.tenancy_id = tn.id and u.charge_id is not null;

  select coalesce(sum(greatest(f.amount_minor_units - coalesce(
           (select sum(a.amount_minor_units) from public.payment_allocations a where a.charge_id = f.charge_id), 0), 0)), 0)
  into late_fee_outstanding
  from public.late_fee_charges f
  where f.tenancy_id = tn.id and not exists (select 1 from public.late_fee_adjustments ad where ad.late_fee_charge_id = f.id);

  select coalesce(sum(greatest(o.amount_minor_units - coalesce(
           (select sum(a.amount_minor_units) from public.payment_allocations a where a.charge_id = o.charge_id), 0), 0)), 0)
  into other_charges_outstanding
  from public.other_charges o where o.tenancy_id = tn.id;

  select d.id, case when d.state = 'active' then greatest(public.security_deposit_balance(d.id), 0) else 0 end
  into deposit_id, deposit_balance
  from public.security_deposits d where d.tenancy_id = tn.id;
  deposit_balance := coalesce(deposit_balance, 0);
  return next;
end
$$;

-- The checks shared by the preview and the settlement; returns the tenancy.
create or replace function public.settlement_checks(p_workspace_id uuid, p_tenancy_id uuid, p_move_out_date date,
                                                    lock_tenancy boolean)
returns public.tenancies
language plpgsql
set search_path = public
as $$
declare
  tn public.tenancies;
begin
  perform public.assert_workspace_member(p_workspace_id);
  if lock_tenancy then
    select * into tn from public.tenancies where id = p_tenancy_id and workspace_id = p_workspace_id for update;
  else
    select * into tn from public.tenancies where id = p_tenancy_id and workspace_id = p_workspace_id;
  end if;
  if not found then
    raise exception 'tenancy % not found in workspace %', p_tenancy_id, p_workspace_id;
  end if;
  if exists (select 1 from public.tenancy_settlements s where s.tenancy_id = tn.id) then
    raise exception 'tenancy % has already been settled', tn.id;
  end if;
  if tn.state <> 'active' then
    raise exception 'tenancy % is not active', tn.id;
  end if;
  if p_move_out_date is null then
    raise exception 'a move-out date is required';
  end if;
  if p_move_out_date > public.business_today() then
    raise exception 'move-out date % is in the future', p_move_out_date;
  end if;
  if p_move_out_date < tn.start_date then
    raise exception 'move-out date % is before this tenancy started', p_move_out_date;
  end if;
  return tn;
end
$$;

create or replace function public.preview_tenancy_settlement(p_workspace_id uuid, p_tenancy_id uuid, p_move_out_date date)
returns table (
  prorated_current_cycle_liability bigint, current_cycle_due_date date, current_cycle_already_charged bigint,
  current_cycle_remaining bigint, other_rent_outstanding bigint, utility_outstanding bigint,
  late_fee_outstanding bigint, other_charges_outstanding bigint, deposit_balance bigint, fast_path_eligible boolean)
language plpgsql stable security definer
set search_path = public
as $$
begin
  perform public.settlement_checks(p_workspace_id, p_tenancy_id, p_move_out_date, false);
  return query
    select f.prorated_current_cycle_liability, f.current_cycle_due_date, f.current_cycle_already_charged,
           f.current_cycle_remaining, f.other_rent_outstanding, f.utility_outstanding, f.late_fee_outstanding,
           f.other_charges_outstanding, f.deposit_balance,
           f.deposit_balance = 0 and f.current_cycle_remaining + f.other_rent_outstanding + f.utility_outstanding
                                     + f.late_fee_outstanding + f.other_charges_outstanding = 0
    from public.settlement_figures(p_tenancy_id, p_move_out_date) f;
end
$$;

-- Allocates an amount of a back-end payment over rent charges, oldest first, each up to what it
-- still owes, and keeps their statuses. Returns what could not be placed.
create or replace function public.allocate_to_rent_charges(ws uuid, payment uuid, rent_charge_ids uuid[], amount bigint)
returns bigint
language plpgsql
set search_path = public
as $$
declare
  r record;
  owed bigint;
  part bigint;
  left_over bigint := amount;
begin
  for r in select rc.id, rc.amount_minor_units from public.rent_charges rc
           where rc.id = any (rent_charge_ids) order by rc.created_at, rc.id for update loop
    exit when left_over <= 0;
    owed := r.amount_minor_units - coalesce(
      (select sum(a.amount_minor_units) from public.payment_allocations a where a.rent_charge_id = r.id), 0);
    part := least(owed, left_over);
    if part > 0 then
      insert into public.payment_allocations (workspace_id, payment_id, rent_charge_id, amount_minor_units)
      values (ws, payment, r.id, part);
      update public.rent_charges set status = public.charge_status(r.amount_minor_units, r.amount_minor_units - owed + part, 'pending')
      where id = r.id;
      left_over := left_over - part;
    end if;
  end loop;
  return left_over;
end
$$;

create or replace function public.settle_tenancy_move_out(p_workspace_id uuid, p_tenancy_id uuid, p_move_out_date date,
                                                          p_other_charges jsonb, p_deposit_allocations jsonb)
returns public.tenancy_settlements
language plpgsql security definer
set search_path = public
as $$
declare
  tn public.tenancies;
  fig record;
  lines jsonb := coalesce(p_deposit_allocations, '[]'::jsonb);
  line jsonb;
  amt bigint;
  seen_current boolean := false;
  seen_charges uuid[] := '{}';
  ledger public.charges;
  owed bigint;
  own_id uuid;
  deposit_total bigint := 0;
  cc uuid[];
  adjustment bigint;
  credit bigint;
  refund bigint;
  pay_id uuid;
  ledger_id uuid;
  now_local timestamp;
  settlement public.tenancy_settlements;
  line_no integer := 0;
  final_rent bigint;
  net bigint;
begin
  tn := public.settlement_checks(p_workspace_id, p_tenancy_id, p_move_out_date, true);
  if p_other_charges is not null and jsonb_typeof(p_other_charges) = 'array' and jsonb_array_length(p_other_charges) > 0 then
    raise exception 'other charges are added before settling, as ordinary charges';
  end if;
  if jsonb_typeof(lines) <> 'array' then
    raise exception 'invalid deposit allocation payload';
  end if;
  perform 1 from public.security_deposits where tenancy_id = tn.id for update;
  perform 1 from public.rent_charges where tenancy_id = tn.id order by id for update;
  select * into fig from public.settlement_figures(tn.id, p_move_out_date);
  cc := fig.current_cycle_rent_charge_ids;

  -- Check every line before booking anything.
  for line in select e from jsonb_array_elements(lines) e loop
    if jsonb_typeof(line) <> 'object' or jsonb_typeof(line -> 'amount_minor_units') <> 'number'
       or (line ->> 'amount_minor_units')::numeric <> trunc((line ->> 'amount_minor_units')::numeric) then
      raise exception 'invalid deposit allocation payload';
    end if;
    amt := (line ->> 'amount_minor_units')::bigint;
    if amt < 0 then
      raise exception 'deposit allocation amount must not be negative';
    end if;
    continue when amt = 0;
    if coalesce((line ->> 'is_current_cycle')::boolean, false) then
      if seen_current then
        raise exception 'duplicate deposit allocation for the current cycle';
      end if;
      seen_current := true;
      if fig.current_cycle_remaining <= 0 then
        raise exception 'there is no current-cycle rent liability to apply a deposit to';
      end if;
      if amt > fig.current_cycle_remaining then
        raise exception 'deposit allocation exceeds current-cycle rent remaining';
      end if;
    else
      select * into ledger from public.charges c
      where c.id = (line ->> 'charge_id')::uuid and c.workspace_id = p_workspace_id and c.tenancy_id = tn.id;
      if not found then
        raise exception 'charge % does not belong to this tenancy', coalesce(line ->> 'charge_id', '(none)');
      end if;
      if ledger.id = any (seen_charges) then
        raise exception 'duplicate deposit allocation for charge %', ledger.id;
      end if;
      seen_charges := seen_charges || ledger.id;
      if ledger.charge_type = 'rent' then
        select r.id, r.amount_minor_units - coalesce(
                 (select sum(a.amount_minor_units) from public.payment_allocations a where a.rent_charge_id = r.id), 0)
        into own_id, owed from public.rent_charges r where r.charge_id = ledger.id;
        if own_id = any (cc) then
          raise exception 'current-cycle rent charge % must be allocated via is_current_cycle', ledger.id;
        end if;
      elsif ledger.charge_type = 'utility' then
        select u.total_amount_minor_units into owed from public.utility_charges u where u.charge_id = ledger.id;
      elsif ledger.charge_type = 'late_fee' then
        select case when exists (select 1 from public.late_fee_adjustments ad where ad.late_fee_charge_id = f.id) then 0
                    else f.amount_minor_units end into owed
        from public.late_fee_charges f where f.charge_id = ledger.id;
      else
        select o.amount_minor_units into owed from public.other_charges o where o.charge_id = ledger.id;
      end if;
      if ledger.charge_type <> 'rent' then
        owed := coalesce(owed, 0) - coalesce(
          (select sum(a.amount_minor_units) from public.payment_allocations a where a.charge_id = ledger.id), 0);
      end if;
      if amt > coalesce(owed, 0) then
        raise exception 'deposit allocation % exceeds the real outstanding balance % of charge %', amt, coalesce(owed, 0), ledger.id;
      end if;
    end if;
    deposit_total := deposit_total + amt;
  end loop;
  if deposit_total > fig.deposit_balance then
    raise exception 'deposit allocations total % exceeds available deposit balance %', deposit_total, fig.deposit_balance;
  end if;

  credit := greatest(fig.current_cycle_paid - fig.prorated_current_cycle_liability, 0);
  refund := fig.deposit_balance - deposit_total;
  final_rent := fig.current_cycle_remaining + fig.other_rent_outstanding;
  net := final_rent + fig.utility_outstanding + fig.late_fee_outstanding + fig.other_charges_outstanding
         - deposit_total - refund - credit;

  insert into public.tenancy_settlements (workspace_id, tenancy_id, move_out_date, settled_by, final_rent_minor_units,
    final_utility_minor_units, final_late_fee_minor_units, final_other_minor_units, deposit_applied_minor_units,
    deposit_refunded_minor_units, tenant_credit_issued_minor_units, net_position_minor_units)
  values (p_workspace_id, tn.id, p_move_out_date, auth.uid(), final_rent, fig.utility_outstanding,
    fig.late_fee_outstanding, fig.other_charges_outstanding, deposit_total, refund, credit, net)
  returning * into settlement;

  -- The statement, frozen as the charges stood before the settlement: owed amounts positive, what goes back negative.
  insert into public.tenancy_settlement_charges (workspace_id, settlement_id, charge_id, category, description,
                                                 amount_minor_units, line_order)
  select p_workspace_id, settlement.id, l.charge_id, l.category, l.description, l.amount, row_number() over (order by l.grp, l.ord)
  from (
    select 1 as grp, 0::bigint as ord, null::uuid as charge_id, 'Rent' as category,
           format('Current period %s – %s (prorated)', to_char(fig.current_cycle_due_date, 'DD/MM/YYYY'),
                  to_char(p_move_out_date, 'DD/MM/YYYY')) as description, fig.prorated_current_cycle_liability as amount
    union all
    select 2, 0, null, 'Rent', 'Already paid toward the current period', -least(fig.current_cycle_paid, fig.prorated_current_cycle_liability)
    where fig.current_cycle_paid > 0
    union all
    select 3, row_number() over (order by r.due_date, r.created_at, r.id), r.charge_id, 'Rent',
           'Rent due ' || to_char(r.due_date, 'DD/MM/YYYY'), r.owed
    from (select rc.*, rc.amount_minor_units - coalesce((select sum(a.amount_minor_units) from public.payment_allocations a
                 where a.rent_charge_id = rc.id), 0) as owed
          from public.rent_charges rc where rc.tenancy_id = tn.id and not (rc.id = any (cc))) r
    where r.owed > 0
    union all
    select 4, row_number() over (order by u.period_end, u.created_at, u.id), u.charge_id, 'Utilities',
           initcap(u.utility_type) || ' ' || to_char(u.period_start, 'DD/MM/YYYY') || ' – ' || to_char(u.period_end, 'DD/MM/YYYY'),
           u.owed
    from (select uc.*, uc.total_amount_minor_units - coalesce((select sum(a.amount_minor_units) from public.payment_allocations a
                 where a.charge_id = uc.charge_id), 0) as owed
          from public.utility_charges uc where uc.tenancy_id = tn.id and uc.charge_id is not null) u
    where u.owed > 0
    union all
    select 5, row_number() over (order by f.created_at, f.id), f.charge_id, 'Late Fees',
           'Late fee ' || to_char(f.created_at at time zone coalesce((select business_time_zone from public.backend_settings where id), 'Asia/Kolkata'), 'DD/MM/YYYY'), f.owed
    from (select lf.*, lf.amount_minor_units - coalesce((select sum(a.amount_minor_units) from public.payment_allocations a
                 where a.charge_id = lf.charge_id), 0) as owed
          from public.late_fee_charges lf where lf.tenancy_id = tn.id
            and not exists (select 1 from public.late_fee_adjustments ad where ad.late_fee_charge_id = lf.id)) f
    where f.owed > 0
    union all
    select 6, row_number() over (order by o.charge_date, o.created_at, o.id), o.charge_id, 'Other Charges', o.description, o.owed
    from (select oc.*, oc.amount_minor_units - coalesce((select sum(a.amount_minor_units) from public.payment_allocations a
                 where a.charge_id = oc.charge_id), 0) as owed
          from public.other_charges oc where oc.tenancy_id = tn.id) o
    where o.owed > 0
    union all
    select 7, x.o, case when coalesce((x.e ->> 'is_current_cycle')::boolean, false) then null else (x.e ->> 'charge_id')::uuid end,
           'Security Deposit',
           case when coalesce((x.e ->> 'is_current_cycle')::boolean, false) then 'Deposit applied to the current period'
                else 'Deposit applied to ' || coalesce((select case c.charge_type when 'rent' then 'rent' when 'utility' then 'utilities'
                                                              when 'late_fee' then 'a late fee' else 'an other charge' end
                                                       from public.charges c where c.id = (x.e ->> 'charge_id')::uuid), 'a charge')
           end,
           -(x.e ->> 'amount_minor_units')::bigint
    from jsonb_array_elements(lines) with ordinality as x(e, o)
    where (x.e ->> 'amount_minor_units')::bigint > 0
    union all
    select 8, 0, null, 'Security Deposit', 'Deposit refunded to tenant', -refund where refund > 0
    union all
    select 9, 0, null, 'Tenant Credit', 'Proration overpayment credited to tenant', -credit where credit > 0
    union all
    select 10, 0, null, 'Net Position',
           case when net > 0 then 'Tenant owes' when net < 0 then 'Refund due to tenant' else 'Fully settled' end, net
  ) l;

  now_local := now() at time zone coalesce((select business_time_zone from public.backend_settings where id), 'Asia/Kolkata');

  -- The current cycle: charge it when nothing was charged, and cancel what proration takes off.
  if cardinality(cc) = 0 and fig.prorated_current_cycle_liability > 0 then
    insert into public.charges (workspace_id, tenancy_id, charge_type, amount_minor_units)
    values (p_workspace_id, tn.id, 'rent', fig.prorated_current_cycle_liability) returning id into ledger_id;
    insert into public.rent_charges (workspace_id, tenancy_id, charge_id, due_date, amount_minor_units, status)
    values (p_workspace_id, tn.id, ledger_id, fig.current_cycle_due_date, fig.prorated_current_cycle_liability, 'pending')
    returning array[id] into cc;
  end if;
  adjustment := fig.current_cycle_already_charged - greatest(fig.prorated_current_cycle_liability, fig.current_cycle_paid);
  if fig.current_cycle_already_charged > 0 and adjustment > 0 then
    insert into public.payments (workspace_id, tenancy_id, amount_minor_units, method, paid_at, reference_note, created_by)
    values (p_workspace_id, tn.id, adjustment, 'credit_adjustment', now_local,
            format('Proration credit at move-out (%s to %s)', to_char(fig.current_cycle_due_date, 'DD/MM/YYYY'),
                   to_char(p_move_out_date, 'DD/MM/YYYY')), auth.uid())
    returning id into pay_id;
    perform public.allocate_to_rent_charges(p_workspace_id, pay_id, cc, adjustment);
  end if;

  -- The deposit applied to charges: one payment, allocated line by line.
  if deposit_total > 0 then
    insert into public.payments (workspace_id, tenancy_id, amount_minor_units, method, paid_at, reference_note, created_by)
    values (p_workspace_id, tn.id, deposit_total, 'security_deposit', now_local, 'Security deposit applied at move-out',
            auth.uid())
    returning id into pay_id;
    for line in select e from jsonb_array_elements(lines) e loop
      amt := (line ->> 'amount_minor_units')::bigint;
      continue when amt = 0;
      if coalesce((line ->> 'is_current_cycle')::boolean, false) then
        if public.allocate_to_rent_charges(p_workspace_id, pay_id, cc, amt) <> 0 then
          raise exception 'deposit allocation exceeds current-cycle rent remaining';
        end if;
      else
        select * into ledger from public.charges where id = (line ->> 'charge_id')::uuid;
        if ledger.charge_type = 'rent' then
          perform public.allocate_to_rent_charges(p_workspace_id, pay_id,
            array(select id from public.rent_charges where charge_id = ledger.id), amt);
        else
          insert into public.payment_allocations (workspace_id, payment_id, charge_id, amount_minor_units)
          values (p_workspace_id, pay_id, ledger.id, amt);
          owed := coalesce((select sum(a.amount_minor_units) from public.payment_allocations a where a.charge_id = ledger.id), 0);
          if ledger.charge_type = 'utility' then
            update public.utility_charges set status = public.charge_status(total_amount_minor_units, owed, 'unpaid')
            where charge_id = ledger.id;
          elsif ledger.charge_type = 'late_fee' then
            update public.late_fee_charges set status = public.charge_status(amount_minor_units, owed, 'unpaid')
            where charge_id = ledger.id;
          else
            update public.other_charges set status = public.charge_status(amount_minor_units, owed, 'unpaid')
            where charge_id = ledger.id;
          end if;
        end if;
      end if;
    end loop;
  end if;

  -- The deposit: what was applied is deducted, the rest refunded, and it is settled.
  if fig.deposit_id is not null and (select state from public.security_deposits where id = fig.deposit_id) = 'active' then
    if deposit_total > 0 then
      insert into public.security_deposit_transactions (workspace_id, security_deposit_id, transaction_type,
        amount_minor_units, transaction_date, reason, settlement_id)
      values (p_workspace_id, fig.deposit_id, 'deduction', deposit_total, p_move_out_date,
              'Applied to charges at move-out settlement', settlement.id);
    end if;
    if refund > 0 then
      insert into public.security_deposit_transactions (workspace_id, security_deposit_id, transaction_type,
        amount_minor_units, transaction_date, reason, settlement_id)
      values (p_workspace_id, fig.deposit_id, 'refund', refund, p_move_out_date,
              'Remaining deposit refunded at move-out settlement', settlement.id);
    end if;
    update public.security_deposits set state = 'settled' where id = fig.deposit_id;
  end if;

  -- Rent paid beyond the prorated last period is the tenant's credit.
  if credit > 0 then
    with c as (
      insert into public.tenant_credits (workspace_id, tenancy_id, settlement_id, source, state)
      values (p_workspace_id, tn.id, settlement.id, 'proration_overpayment', 'active') returning id
    )
    insert into public.tenant_credit_transactions (workspace_id, tenant_credit_id, transaction_type, amount_minor_units,
                                                   transaction_date, reason, created_by)
    select p_workspace_id, c.id, 'issued', credit, p_move_out_date, 'Rent paid beyond the prorated final period', auth.uid()
    from c;
  end if;

  update public.tenancies set state = 'ended', end_date = p_move_out_date where id = tn.id;

  return settlement;
end
$$;

create or replace function public.get_settlement_statement_lines(p_workspace_id uuid, p_settlement_id uuid)
returns table (category text, description text, amount_minor_units bigint)
language plpgsql stable security definer
set search_path = public
as $$
begin
  perform public.assert_workspace_member(p_workspace_id);
  if not exists (select 1 from public.tenancy_settlements s where s.id = p_settlement_id and s.workspace_id = p_workspace_id) then
    raise exception 'settlement % not found', p_settlement_id;
  end if;
  return query
    select l.category, l.description, l.amount_minor_units
    from public.tenancy_settlement_charges l
    where l.settlement_id = p_settlement_id
    order by l.line_order, l.created_at, l.id;
end
$$;

create or replace function public.refund_tenant_credit(p_workspace_id uuid, p_tenant_credit_id uuid,
                                                       p_amount_minor_units bigint, p_transaction_date date, p_reason text)
returns public.tenant_credit_transactions
language plpgsql security definer
set search_path = public
as $$
declare
  credit public.tenant_credits;
  remaining bigint;
  result public.tenant_credit_transactions;
begin
  perform public.assert_workspace_member(p_workspace_id);
  select * into credit from public.tenant_credits where id = p_tenant_credit_id and workspace_id = p_workspace_id for update;
  if not found then
    raise exception 'tenant credit % not found', p_tenant_credit_id;
  end if;
  if p_amount_minor_units is null or p_amount_minor_units <= 0 then
    raise exception 'a refund must be more than 0 paise' using errcode = '23514';
  end if;
  select coalesce(sum(case transaction_type when 'issued' then amount_minor_units else -amount_minor_units end), 0)
  into remaining from public.tenant_credit_transactions where tenant_credit_id = credit.id;
  if credit.state <> 'active' or p_amount_minor_units > remaining then
    raise exception 'insufficient active credit balance: requested %, remaining %', p_amount_minor_units, remaining;
  end if;
  insert into public.tenant_credit_transactions (workspace_id, tenant_credit_id, transaction_type, amount_minor_units,
                                                 transaction_date, reason, created_by)
  values (p_workspace_id, credit.id, 'refunded', p_amount_minor_units, coalesce(p_transaction_date, public.business_today()),
          nullif(btrim(p_reason), ''), auth.uid())
  returning * into result;
  if remaining = p_amount_minor_units then
    update public.tenant_credits set state = 'refunded' where id = credit.id;
  end if;
  return result;
end
$$;

revoke all on function public.settlement_figures(uuid, date), public.settlement_checks(uuid, uuid, date, boolean),
  public.allocate_to_rent_charges(uuid, uuid, uuid[], bigint) from public, anon, authenticated;
revoke all on function public.preview_tenancy_settlement(uuid, uuid, date),
  public.settle_tenancy_move_out(uuid, uuid, date, jsonb, jsonb), public.get_settlement_statement_lines(uuid, uuid),
  public.refund_tenant_credit(uuid, uuid, bigint, date, text) from public, anon;
grant execute on function public.preview_tenancy_settlement(uuid, uuid, date),
  public.settle_tenancy_move_out(uuid, uuid, date, jsonb, jsonb), public.get_settlement_statement_lines(uuid, uuid),
  public.refund_tenant_credit(uuid, uuid, bigint, date, text) to authenticated;

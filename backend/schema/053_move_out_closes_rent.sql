-- The move-out settlement books its end of the rent by the function every other end of a tenancy is
-- booked by (public.close_tenancy_rent, 051): one rule closes the rent on the end date however the
-- tenancy ends, and a first part-period's charge that the settlement books for its current cycle is
-- that period's own. Otherwise the booking is that of 022 (renamed in 040).

create or replace function public.book_tenancy_move_out(p_workspace_id uuid, p_tenancy_id uuid, p_move_out_date date,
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
  owed_total bigint;
  unallocated_applied bigint;
  credit bigint;
  refund bigint;
  pay_id uuid;
  now_local timestamp;
  settlement public.tenancy_settlements;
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
  -- Everything the settlement reads or books, locked in the order the payment recording locks it.
  perform 1 from public.security_deposits where tenancy_id = tn.id for update;
  perform 1 from public.rent_charges where tenancy_id = tn.id order by id for update;
  perform 1 from public.utility_charges where tenancy_id = tn.id order by id for update;
  perform 1 from public.late_fee_charges where tenancy_id = tn.id order by id for update;
  perform 1 from public.other_charges where tenancy_id = tn.id order by id for update;
  perform 1 from public.payments where tenancy_id = tn.id order by id for update;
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
        if own_id = any (fig.later_rent_charge_ids) then
          owed := 0;  -- rent of a cycle after the move-out is not owed
        end if;
      elsif ledger.charge_type = 'utility' then
        select u.total_amount_minor_units into owed from public.utility_charges u where u.charge_id = ledger.id;
      elsif ledger.charge_type = 'late_fee' then
        select case when exists (select 1 from public.late_fee_adjustments ad where ad.late_fee_charge_id = f.id)
                         or f.id = any (fig.later_late_fee_ids) then 0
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
        raise exception 'deposit allocation % exceeds the real outstanding balance % of charge %', amt,
          greatest(coalesce(owed, 0), 0), ledger.id;
      end if;
    end if;
    deposit_total := deposit_total + amt;
  end loop;
  if deposit_total > fig.deposit_balance then
    raise exception 'deposit allocations total % exceeds available deposit balance %', deposit_total, fig.deposit_balance;
  end if;

  final_rent := fig.current_cycle_remaining + fig.other_rent_outstanding;
  owed_total := final_rent + fig.utility_outstanding + fig.late_fee_outstanding + fig.other_charges_outstanding;
  unallocated_applied := least(fig.unallocated_payments, greatest(owed_total - deposit_total, 0));
  credit := fig.proration_overpayment + fig.unallocated_payments - unallocated_applied;
  refund := fig.deposit_balance - deposit_total;
  net := owed_total - unallocated_applied - deposit_total - refund - credit;

  insert into public.tenancy_settlements (workspace_id, tenancy_id, move_out_date, settled_by, final_rent_minor_units,
    final_utility_minor_units, final_late_fee_minor_units, final_other_minor_units, deposit_applied_minor_units,
    deposit_refunded_minor_units, tenant_credit_issued_minor_units, net_position_minor_units,
    unallocated_applied_minor_units)
  values (p_workspace_id, tn.id, p_move_out_date, auth.uid(), final_rent, fig.utility_outstanding,
    fig.late_fee_outstanding, fig.other_charges_outstanding, deposit_total, refund, credit, net, unallocated_applied)
  returning * into settlement;

  -- The statement, frozen as the charges stood before the settlement: owed amounts positive, what
  -- pays them or goes back to the tenant negative. The lines add up to the net position.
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
          from public.rent_charges rc
          where rc.tenancy_id = tn.id and not (rc.id = any (cc)) and not (rc.id = any (fig.later_rent_charge_ids))) r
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
          from public.late_fee_charges lf where lf.tenancy_id = tn.id and not (lf.id = any (fig.later_late_fee_ids))
            and not exists (select 1 from public.late_fee_adjustments ad where ad.late_fee_charge_id = lf.id)) f
    where f.owed > 0
    union all
    select 6, row_number() over (order by o.charge_date, o.created_at, o.id), o.charge_id, 'Other Charges', o.description, o.owed
    from (select oc.*, oc.amount_minor_units - coalesce((select sum(a.amount_minor_units) from public.payment_allocations a
                 where a.charge_id = oc.charge_id), 0) as owed
          from public.other_charges oc where oc.tenancy_id = tn.id) o
    where o.owed > 0
    union all
    select 7, 0, null, 'Payments', 'Unallocated payments applied to charges', -unallocated_applied where unallocated_applied > 0
    union all
    select 8, x.o, case when coalesce((x.e ->> 'is_current_cycle')::boolean, false) then null else (x.e ->> 'charge_id')::uuid end,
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
    select 9, 0, null, 'Security Deposit', 'Deposit refunded to tenant', -refund where refund > 0
    union all
    select 10, 0, null, 'Tenant Credit', 'Rent paid beyond the move-out date credited to tenant', -fig.proration_overpayment
    where fig.proration_overpayment > 0
    union all
    select 11, 0, null, 'Tenant Credit', 'Unallocated payments credited to tenant', -(fig.unallocated_payments - unallocated_applied)
    where fig.unallocated_payments > unallocated_applied
    union all
    select 12, 0, null, 'Net Position',
           case when net > 0 then 'Tenant owes' when net < 0 then 'Refund due to tenant' else 'Fully settled' end, net
  ) l;

  now_local := now() at time zone coalesce((select business_time_zone from public.backend_settings where id), 'Asia/Kolkata');

  -- The end of the rent on the move-out date, by the rule every end of a tenancy is booked by: the
  -- current cycle charged when nothing was, what is no longer owed cancelled, late fees on later
  -- rent reversed.
  cc := public.close_tenancy_rent(p_workspace_id, tn.id, p_move_out_date);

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
          perform public.allocate_to_ledger_charge(p_workspace_id, pay_id, ledger.id, amt);
        end if;
      end if;
    end loop;
  end if;

  -- The unallocated money pays what the deposit left owed.
  if unallocated_applied > 0
     and public.allocate_unallocated_payments(p_workspace_id, tn.id, cc, fig.later_rent_charge_ids,
                                              fig.later_late_fee_ids, unallocated_applied) <> 0 then
    raise exception 'the unallocated payments could not be placed on what the tenancy owes';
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

  -- Rent paid in advance and unallocated money left over: the tenant's one credit.
  if credit > 0 then
    with c as (
      insert into public.tenant_credits (workspace_id, tenancy_id, settlement_id, source, state)
      values (p_workspace_id, tn.id, settlement.id, 'proration_overpayment', 'active') returning id
    )
    insert into public.tenant_credit_transactions (workspace_id, tenant_credit_id, transaction_type, amount_minor_units,
                                                   transaction_date, reason, created_by)
    select p_workspace_id, c.id, 'issued', credit, p_move_out_date,
           case when fig.unallocated_payments > unallocated_applied and fig.proration_overpayment > 0
                  then 'Rent paid beyond the move-out date and unallocated payments'
                when fig.proration_overpayment > 0 then 'Rent paid beyond the prorated final period'
                else 'Unallocated payments left over at move-out' end,
           auth.uid()
    from c;
  end if;

  update public.tenancies set state = 'ended', end_date = p_move_out_date where id = tn.id;

  return settlement;
end
$$;

revoke all on function public.book_tenancy_move_out(uuid, uuid, date, jsonb, jsonb) from public, anon, authenticated;

-- What a move-out settles, as one set of figures that the preview shows and the settlement books.
--
-- Owed at the move-out date: the current cycle prorated to it (less what was paid toward it), every
-- older rent charge, the tenancy's utility bills, late fees not adjusted and other charges.
-- Not owed: a rent charge of a cycle that begins after the move-out date, and a late fee charged on
-- such a rent charge. Money already paid toward them, and rent paid toward the current cycle beyond
-- its prorated part, is rent paid in advance: it becomes the tenant's credit.
-- Money of the tenancy's payments that was never allocated to a charge counts toward what is owed
-- before the deposit; what it does not cover joins the credit.

drop function if exists public.settlement_figures(uuid, date);
create function public.settlement_figures(p_tenancy_id uuid, p_move_out_date date)
returns table (
  current_cycle_due_date date, current_cycle_rent_charge_ids uuid[], prorated_current_cycle_liability bigint,
  current_cycle_already_charged bigint, current_cycle_paid bigint, current_cycle_remaining bigint,
  other_rent_outstanding bigint, utility_outstanding bigint, late_fee_outstanding bigint,
  other_charges_outstanding bigint, deposit_id uuid, deposit_balance bigint,
  later_rent_charge_ids uuid[], later_late_fee_ids uuid[], proration_overpayment bigint, unallocated_payments bigint)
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
  later uuid[];
  later_fees uuid[];
  charged bigint;
  paid bigint;
  paid_later bigint;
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
  -- The charge of a first part-period is that period's own, never a scheduled cycle's.
  select array_agg(r.id order by r.created_at, r.id) into cc
  from public.rent_charges r where r.tenancy_id = tn.id and r.due_date = cycle_start;
  if cc is null then
    select r.due_date into current_cycle_due_date
    from public.rent_charges r
    where r.tenancy_id = tn.id and not r.is_first_part_period
      and r.due_date >= greatest(date_trunc('month', sched::timestamp)::date, tn.start_date)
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
  liability := public.prorated_rent(tn.agreed_rent_minor_units, p_move_out_date - cycle_start + 1, next_sched - sched);
  if charged > 0 then
    liability := least(liability, charged);
  end if;

  -- Cycles that begin after the move-out date, and the late fees charged on their rent.
  select coalesce(array_agg(r.id order by r.due_date, r.created_at, r.id), '{}') into later
  from public.rent_charges r where r.tenancy_id = tn.id and r.due_date > p_move_out_date and not (r.id = any (cc));
  select coalesce(array_agg(f.id order by f.created_at, f.id), '{}') into later_fees
  from public.late_fee_charges f
  where f.tenancy_id = tn.id and f.source_rent_charge_id = any (later)
    and not exists (select 1 from public.late_fee_adjustments ad where ad.late_fee_charge_id = f.id);
  select coalesce((select sum(a.amount_minor_units) from public.payment_allocations a where a.rent_charge_id = any (later)), 0)
       + coalesce((select sum(a.amount_minor_units) from public.payment_allocations a
                   join public.late_fee_charges f on f.charge_id = a.charge_id where f.id = any (later_fees)), 0)
  into paid_later;

  current_cycle_rent_charge_ids := cc;
  prorated_current_cycle_liability := liability;
  current_cycle_already_charged := charged;
  current_cycle_paid := paid;
  current_cycle_remaining := greatest(liability - paid, 0);
  later_rent_charge_ids := later;
  later_late_fee_ids := later_fees;
  proration_overpayment := greatest(paid - liability, 0) + paid_later;

  select coalesce(sum(greatest(r.amount_minor_units - coalesce(
           (select sum(a.amount_minor_units) from public.payment_allocations a where a.rent_charge_id = r.id), 0), 0)), 0)
  into other_rent_outstanding
  from public.rent_charges r where r.tenancy_id = tn.id and not (r.id = any (cc)) and not (r.id = any (later));

  select coalesce(sum(greatest(u.total_amount_minor_units - coalesce(
           (select sum(a.amount_minor_units) from public.payment_allocations a where a.charge_id = u.charge_id), 0), 0)), 0)
  into utility_outstanding
  from public.utility_charges u where u.tenancy_id = tn.id and u.charge_id is not null;

  select coalesce(sum(greatest(f.amount_minor_units - coalesce(
           (select sum(a.amount_minor_units) from public.payment_allocations a where a.charge_id = f.charge_id), 0), 0)), 0)
  into late_fee_outstanding
  from public.late_fee_charges f
  where f.tenancy_id = tn.id and not (f.id = any (later_fees))
    and not exists (select 1 from public.late_fee_adjustments ad where ad.late_fee_charge_id = f.id);

  select coalesce(sum(greatest(o.amount_minor_units - coalesce(
           (select sum(a.amount_minor_units) from public.payment_allocations a where a.charge_id = o.charge_id), 0), 0)), 0)
  into other_charges_outstanding
  from public.other_charges o where o.tenancy_id = tn.id;

  select coalesce(sum(greatest(p.amount_minor_units - coalesce(
           (select sum(a.amount_minor_units) from public.payment_allocations a where a.payment_id = p.id), 0), 0)), 0)
  into unallocated_payments
  from public.payments p where p.tenancy_id = tn.id;

  select d.id, case when d.state = 'active' then greatest(public.security_deposit_balance(d.id), 0) else 0 end
  into deposit_id, deposit_balance
  from public.security_deposits d where d.tenancy_id = tn.id;
  deposit_balance := coalesce(deposit_balance, 0);
  return next;
end
$$;

-- The preview: the figures above, the last two as added columns. Nothing is booked.
drop function if exists public.preview_tenancy_settlement(uuid, uuid, date);
create function public.preview_tenancy_settlement(p_workspace_id uuid, p_tenancy_id uuid, p_move_out_date date)
returns table (
  prorated_current_cycle_liability bigint, current_cycle_due_date date, current_cycle_already_charged bigint,
  current_cycle_remaining bigint, other_rent_outstanding bigint, utility_outstanding bigint,
  late_fee_outstanding bigint, other_charges_outstanding bigint, deposit_balance bigint, fast_path_eligible boolean,
  proration_overpayment_minor_units bigint, unallocated_payments_minor_units bigint)
language plpgsql stable security definer
set search_path = public
as $$
begin
  perform public.settlement_checks(p_workspace_id, p_tenancy_id, p_move_out_date, false);
  return query
    select f.prorated_current_cycle_liability, f.current_cycle_due_date, f.current_cycle_already_charged,
           f.current_cycle_remaining, f.other_rent_outstanding, f.utility_outstanding, f.late_fee_outstanding,
           f.other_charges_outstanding, f.deposit_balance,
           f.deposit_balance = 0 and f.proration_overpayment = 0 and f.unallocated_payments = 0
             and f.current_cycle_remaining + f.other_rent_outstanding + f.utility_outstanding
                 + f.late_fee_outstanding + f.other_charges_outstanding = 0,
           f.proration_overpayment, f.unallocated_payments
    from public.settlement_figures(p_tenancy_id, p_move_out_date) f;
end
$$;

-- What the settlement's unallocated money paid, beside the other totals of the settlement.
alter table public.tenancy_settlements
  add column if not exists unallocated_applied_minor_units bigint not null default 0;

revoke all on function public.settlement_figures(uuid, date) from public, anon, authenticated;
revoke all on function public.preview_tenancy_settlement(uuid, uuid, date) from public, anon;
grant execute on function public.preview_tenancy_settlement(uuid, uuid, date) to authenticated;

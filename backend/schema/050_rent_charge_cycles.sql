-- One rule places every rent charge in its rent cycle, and the rent generation and the move-out
-- settlement both go by it:
--   * the charge of a first part-period stands for that period, which starts on the start date;
--   * any other charge stands for the scheduled cycle of its calendar month (a charge added by hand
--     on the 1st is that month's rent, so the generation books nothing more for the month), and a
--     charge dated before the tenancy's first scheduled cycle for its first part-period, when it
--     has one;
--   * a charge of no cycle (one dated before the first cycle of a tenancy that has no part-period)
--     is owed as it stands.
-- Before, the settlement took a charge for the cycle it fell in by its due date, so a charge added
-- on the 1st for a cycle due on the 10th counted, at a move-out between the two, as older rent owed
-- in full, while the generation had booked nothing for that cycle because of it.
--
-- The preview also names the charges it takes for the current cycle and those of cycles that begin
-- after the move-out date, so that the page leaves out exactly those, and gives the tenancy's start
-- date, from which the page's date field starts.
--
-- A first part-period's charge records the last day of its period, which receipts and payment
-- details show.

-- The first day of the cycle a rent charge stands for; none for a charge of no cycle, and for one
-- due outside the range dates are kept to (013).
create or replace function public.rent_charge_cycle_start(p_due_date date, p_is_first_part_period boolean,
                                                         p_start_date date, p_anchor_day integer) returns date
language sql immutable
as $$
  select case
           when not public.date_within_range(p_due_date) then null
           when p_is_first_part_period then p_start_date
           when public.rent_cycle_due_date(date_trunc('month', p_due_date::timestamp)::date, p_anchor_day) >= p_start_date
             then public.rent_cycle_due_date(date_trunc('month', p_due_date::timestamp)::date, p_anchor_day)
           when p_start_date < public.first_rent_cycle_due_date(p_start_date, p_anchor_day) then p_start_date
         end
$$;

alter table public.rent_charges add column if not exists first_part_period_end date;
update public.rent_charges r
set first_part_period_end = public.first_rent_cycle_due_date(t.start_date,
                              coalesce(t.due_day, extract(day from t.start_date)::int)) - 1
from public.tenancies t
where t.id = r.tenancy_id and r.is_first_part_period and r.first_part_period_end is null;

-- ---------------------------------------------------------------------------------------------
-- The generation already goes by this rule: a scheduled cycle is charged when a charge of its month
-- other than a first part-period's is there (public.missing_rent_cycles and rent_cycles_missing,
-- 035), and the first part-period is billed only while the tenancy has no charge at all.

-- As in 023, and a first part-period's charge records its last day.
create or replace function public.book_rent_cycles(ws uuid, cycles jsonb) returns table (tenancy_id uuid, created integer)
language sql
set search_path = public
as $$
  with c as (
    select (e ->> 'tenancy_id')::uuid as tenancy_id, (e ->> 'due_date')::date as due_date,
           (e ->> 'amount_minor_units')::bigint as amount, gen_random_uuid() as ledger_id, o as ord
    from jsonb_array_elements(cycles) with ordinality as x(e, o)
  ),
  placed as (
    select c.*, public.first_rent_cycle_due_date(t.start_date, coalesce(t.due_day, extract(day from t.start_date)::int))
                  as first_due,
           t.start_date
    from c join public.tenancies t on t.id = c.tenancy_id
  ),
  ledger as (
    insert into public.charges (id, workspace_id, tenancy_id, charge_type, amount_minor_units)
    select ledger_id, ws, tenancy_id, 'rent', amount from c order by ord
  ),
  booked as (
    insert into public.rent_charges (workspace_id, tenancy_id, charge_id, due_date, amount_minor_units, status,
                                     is_first_part_period, first_part_period_end)
    select ws, p.tenancy_id, p.ledger_id, p.due_date, p.amount, 'pending',
           p.due_date = p.start_date and p.due_date < p.first_due,
           case when p.due_date = p.start_date and p.due_date < p.first_due then p.first_due - 1 end
    from placed p
    order by p.ord
    returning rent_charges.tenancy_id
  )
  select b.tenancy_id, count(*)::int from booked b group by b.tenancy_id
$$;

-- ---------------------------------------------------------------------------------------------
-- The settlement's figures (as in 021), with the current cycle's charges and those of later
-- cycles found by the rule above. The current cycle's due date is its first day.

create or replace function public.settlement_figures(p_tenancy_id uuid, p_move_out_date date)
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

  select coalesce(array_agg(r.id order by r.created_at, r.id) filter (where s.starts_on = cycle_start), '{}'),
         coalesce(array_agg(r.id order by r.due_date, r.created_at, r.id) filter (where s.starts_on > p_move_out_date),
                  '{}')
  into cc, later
  from public.rent_charges r
  cross join lateral (
    select public.rent_charge_cycle_start(r.due_date, r.is_first_part_period, tn.start_date, anchor) as starts_on
  ) s
  where r.tenancy_id = tn.id;

  select coalesce(sum(r.amount_minor_units), 0) into charged from public.rent_charges r where r.id = any (cc);
  select coalesce(sum(a.amount_minor_units), 0) into paid from public.payment_allocations a where a.rent_charge_id = any (cc);
  liability := public.prorated_rent(tn.agreed_rent_minor_units, p_move_out_date - cycle_start + 1, next_sched - sched);
  if charged > 0 then
    liability := least(liability, charged);
  end if;

  -- The late fees charged on the rent of later cycles, and what was paid toward either.
  select coalesce(array_agg(f.id order by f.created_at, f.id), '{}') into later_fees
  from public.late_fee_charges f
  where f.tenancy_id = tn.id and f.source_rent_charge_id = any (later)
    and not exists (select 1 from public.late_fee_adjustments ad where ad.late_fee_charge_id = f.id);
  select coalesce((select sum(a.amount_minor_units) from public.payment_allocations a where a.rent_charge_id = any (later)), 0)
       + coalesce((select sum(a.amount_minor_units) from public.payment_allocations a
                   join public.late_fee_charges f on f.charge_id = a.charge_id where f.id = any (later_fees)), 0)
  into paid_later;

  current_cycle_due_date := cycle_start;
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

-- The preview (as in 021) with three more columns.
drop function if exists public.preview_tenancy_settlement(uuid, uuid, date);
create function public.preview_tenancy_settlement(p_workspace_id uuid, p_tenancy_id uuid, p_move_out_date date)
returns table (
  prorated_current_cycle_liability bigint, current_cycle_due_date date, current_cycle_already_charged bigint,
  current_cycle_remaining bigint, other_rent_outstanding bigint, utility_outstanding bigint,
  late_fee_outstanding bigint, other_charges_outstanding bigint, deposit_balance bigint, fast_path_eligible boolean,
  proration_overpayment_minor_units bigint, unallocated_payments_minor_units bigint,
  current_cycle_rent_charge_ids uuid[], later_rent_charge_ids uuid[], tenancy_start_date date)
language plpgsql stable security definer
set search_path = public
as $$
declare
  tn public.tenancies;
begin
  tn := public.settlement_checks(p_workspace_id, p_tenancy_id, p_move_out_date, false);
  return query
    select f.prorated_current_cycle_liability, f.current_cycle_due_date, f.current_cycle_already_charged,
           f.current_cycle_remaining, f.other_rent_outstanding, f.utility_outstanding, f.late_fee_outstanding,
           f.other_charges_outstanding, f.deposit_balance,
           f.deposit_balance = 0 and f.proration_overpayment = 0 and f.unallocated_payments = 0
             and f.current_cycle_remaining + f.other_rent_outstanding + f.utility_outstanding
                 + f.late_fee_outstanding + f.other_charges_outstanding = 0,
           f.proration_overpayment, f.unallocated_payments, f.current_cycle_rent_charge_ids, f.later_rent_charge_ids,
           tn.start_date
    from public.settlement_figures(p_tenancy_id, p_move_out_date) f;
end
$$;

revoke all on function public.rent_charge_cycle_start(date, boolean, date, integer),
  public.book_rent_cycles(uuid, jsonb), public.settlement_figures(uuid, date) from public, anon, authenticated;
revoke all on function public.preview_tenancy_settlement(uuid, uuid, date) from public, anon;
grant execute on function public.preview_tenancy_settlement(uuid, uuid, date) to authenticated;

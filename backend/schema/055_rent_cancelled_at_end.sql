-- A rent charge records what the end of its tenancy took off it, however the end took it off:
--   * by the proration credit (the back-end payment that cancels what is no longer owed, 051), or
--   * as rent paid for days after the end date that the move-out settlement gives back as the
--     tenant's credit: what was paid toward the end date's cycle beyond its prorated part, and all
--     that was paid toward cycles that begin after the end date.
-- What stays of the charge (its amount less this) is the rent the tenancy owed for it, paid or not;
-- the month's figures count that, and what was paid of it, whether the rest was cancelled, issued
-- as a credit or that credit refunded since. Before, only what a proration credit cancelled was
-- known by its rows: a charge paid in full whose tenancy moved out mid-cycle kept counting whole.

alter table public.rent_charges add column cancelled_at_end_minor_units bigint not null default 0
  constraint rent_charges_cancelled_at_end_chk check (cancelled_at_end_minor_units between 0 and amount_minor_units);

-- As in 051, and the charges record what the end took off them.
create or replace function public.close_tenancy_rent(ws uuid, p_tenancy_id uuid, p_end_date date) returns uuid[]
language plpgsql
set search_path = public
as $$
declare
  tn public.tenancies;
  fig record;
  cc uuid[];
  first_due date;
  ledger_id uuid;
  cancelled_current bigint;
  cancelled_later bigint;
  paid_beyond bigint;
  charge record;
  credited bigint;
  pay_id uuid;
  now_local timestamp;
begin
  select * into tn from public.tenancies where id = p_tenancy_id;
  select * into fig from public.settlement_figures(p_tenancy_id, p_end_date);
  cc := fig.current_cycle_rent_charge_ids;

  -- Rent paid for days after the end date, before anything below is booked: the credit's share of
  -- each charge. The end date's cycle gives back what was paid beyond its prorated part, its
  -- charges in their order; a later cycle gives back all that was paid toward it.
  paid_beyond := greatest(fig.current_cycle_paid - fig.prorated_current_cycle_liability, 0);
  for charge in
    select r.id, coalesce((select sum(a.amount_minor_units) from public.payment_allocations a
                           where a.rent_charge_id = r.id), 0) as paid, r.id = any (fig.later_rent_charge_ids) as later
    from unnest(cc || fig.later_rent_charge_ids) with ordinality as u(id, ord)
    join public.rent_charges r on r.id = u.id
    order by u.ord
  loop
    if charge.later then
      credited := charge.paid;
    else
      credited := least(charge.paid, paid_beyond);
      paid_beyond := paid_beyond - credited;
    end if;
    if credited > 0 then
      update public.rent_charges set cancelled_at_end_minor_units = credited where id = charge.id;
    end if;
  end loop;

  if cardinality(cc) = 0 and fig.prorated_current_cycle_liability > 0 then
    first_due := public.first_rent_cycle_due_date(tn.start_date, coalesce(tn.due_day, extract(day from tn.start_date)::int));
    insert into public.charges (workspace_id, tenancy_id, charge_type, amount_minor_units)
    values (ws, tn.id, 'rent', fig.prorated_current_cycle_liability) returning id into ledger_id;
    insert into public.rent_charges (workspace_id, tenancy_id, charge_id, due_date, amount_minor_units, status,
                                     is_first_part_period, first_part_period_end)
    values (ws, tn.id, ledger_id, fig.current_cycle_due_date, fig.prorated_current_cycle_liability, 'pending',
            fig.current_cycle_due_date < first_due,
            case when fig.current_cycle_due_date < first_due then first_due - 1 end)
    returning array[id] into cc;
  end if;

  cancelled_current := case when fig.current_cycle_already_charged > 0
                            then greatest(fig.current_cycle_already_charged
                                          - greatest(fig.prorated_current_cycle_liability, fig.current_cycle_paid), 0)
                            else 0 end;
  select coalesce(sum(greatest(rc.amount_minor_units - coalesce((select sum(a.amount_minor_units)
                                                                 from public.payment_allocations a
                                                                 where a.rent_charge_id = rc.id), 0), 0)), 0)
  into cancelled_later from public.rent_charges rc where rc.id = any (fig.later_rent_charge_ids);

  if cancelled_current + cancelled_later > 0 then
    now_local := now() at time zone coalesce((select business_time_zone from public.backend_settings where id),
                                             'Asia/Kolkata');
    insert into public.payments (workspace_id, tenancy_id, amount_minor_units, method, paid_at, reference_note, created_by)
    values (ws, tn.id, cancelled_current + cancelled_later, 'credit_adjustment', now_local,
            format('Proration credit at move-out (%s to %s)', to_char(fig.current_cycle_due_date, 'DD/MM/YYYY'),
                   to_char(p_end_date, 'DD/MM/YYYY')), auth.uid())
    returning id into pay_id;
    if cancelled_current > 0 then
      perform public.allocate_to_rent_charges(ws, pay_id, cc, cancelled_current);
    end if;
    if cancelled_later > 0 then
      perform public.allocate_to_rent_charges(ws, pay_id, fig.later_rent_charge_ids, cancelled_later);
    end if;
    update public.rent_charges r set cancelled_at_end_minor_units = r.cancelled_at_end_minor_units + c.amount
    from (select a.rent_charge_id, sum(a.amount_minor_units) as amount from public.payment_allocations a
          where a.payment_id = pay_id group by a.rent_charge_id) c
    where r.id = c.rent_charge_id;
  end if;

  insert into public.late_fee_adjustments (workspace_id, late_fee_charge_id, reason_code, reason, created_by)
  select ws, f, 'reversed', 'The rent it was charged on falls after the move-out date', auth.uid()
  from unnest(fig.later_late_fee_ids) f;
  return cc;
end
$$;

revoke all on function public.close_tenancy_rent(uuid, uuid, date) from public, anon, authenticated;

-- The tenancies that ended before: what their proration credits cancelled, and, for those whose
-- settlement issued a credit, the rent paid for days after the end, found by the same rule from
-- the charges as they stand (the end date's cycle, its prorated part and the later cycles do not
-- change once a tenancy has ended; what its own end booked on the charges is left out of what was
-- paid).
update public.rent_charges r set cancelled_at_end_minor_units = c.amount
from (select a.rent_charge_id, sum(a.amount_minor_units) as amount
      from public.payment_allocations a join public.payments p on p.id = a.payment_id
      where p.method = 'credit_adjustment' and a.rent_charge_id is not null
      group by a.rent_charge_id) c
where r.id = c.rent_charge_id;

do $$
declare
  tn record;
  fig record;
  paid_beyond bigint;
  charge record;
  credited bigint;
begin
  for tn in
    select t.id, t.end_date from public.tenancies t
    where t.state = 'ended' and t.end_date is not null
      and exists (select 1 from public.tenant_credits c where c.tenancy_id = t.id)
  loop
    select * into fig from public.settlement_figures(tn.id, tn.end_date);
    select greatest(coalesce(sum(a.amount_minor_units), 0) - fig.prorated_current_cycle_liability, 0) into paid_beyond
    from public.payment_allocations a join public.payments p on p.id = a.payment_id
    where a.rent_charge_id = any (fig.current_cycle_rent_charge_ids) and p.method <> 'credit_adjustment';
    for charge in
      select r.id, coalesce((select sum(a.amount_minor_units) from public.payment_allocations a
                             join public.payments p on p.id = a.payment_id
                             where a.rent_charge_id = r.id and p.method <> 'credit_adjustment'), 0) as paid,
             r.id = any (fig.later_rent_charge_ids) as later
      from unnest(fig.current_cycle_rent_charge_ids || fig.later_rent_charge_ids) with ordinality as u(id, ord)
      join public.rent_charges r on r.id = u.id
      order by u.ord
    loop
      if charge.later then
        credited := charge.paid;
      else
        credited := least(charge.paid, paid_beyond);
        paid_beyond := paid_beyond - credited;
      end if;
      update public.rent_charges
      set cancelled_at_end_minor_units = least(cancelled_at_end_minor_units + credited, amount_minor_units)
      where id = charge.id and credited > 0;
    end loop;
  end loop;
end
$$;

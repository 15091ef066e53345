-- However a tenancy ends, its rent afterwards is what the move-out settlement's rule owes: rent up
-- to the end date, the cycle the end date falls in prorated, nothing after it.
--
-- The settlement books its end of the rent itself. Any other end — the units page's plain end, or
-- an update of the table by any caller — is booked here, when the tenancy's state turns from
-- active to ended, in the same transaction and by the same function the settlement's rule is
-- written in (public.close_tenancy_rent):
--   * the cycle of the end date is charged when nothing was, at its prorated part;
--   * what proration takes off its charge, and whatever is unpaid of cycles that begin after the
--     end date, is cancelled by one proration credit (a back-end payment), never deleted;
--   * late fees charged on the rent of those later cycles are reversed.
-- Money that only the settlement books is not left behind by such an end: a tenancy that holds a
-- deposit balance, payment money that paid no charge, or rent paid for days after the end date is
-- refused ("holds money to settle") and ends through its settlement. An end date in the future is
-- refused too, by the settlement's rule (later than today everywhere, public.latest_calendar_date()),
-- and the end date of a tenancy that has ended no longer changes, since its rent was closed on it.

-- Books the end of a tenancy's rent on `end_date` as described above. Returns the rent charges of
-- the cycle the end date falls in (the one booked here when there was none).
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
  pay_id uuid;
  now_local timestamp;
begin
  select * into tn from public.tenancies where id = p_tenancy_id;
  select * into fig from public.settlement_figures(p_tenancy_id, p_end_date);
  cc := fig.current_cycle_rent_charge_ids;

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
  end if;

  insert into public.late_fee_adjustments (workspace_id, late_fee_charge_id, reason_code, reason, created_by)
  select ws, f, 'reversed', 'The rent it was charged on falls after the move-out date', auth.uid()
  from unnest(fig.later_late_fee_ids) f;
  return cc;
end
$$;

create or replace function public.tenancies_end_books_rent() returns trigger
language plpgsql security definer
set search_path = public
as $$
declare
  fig record;
  ends_on date;
begin
  if old.state = 'ended' then
    if new.end_date is distinct from old.end_date then
      raise exception 'tenancy % has ended on %; its end date cannot change', old.id, old.end_date;
    end if;
    return null;
  end if;
  if old.state <> 'active' or new.state is distinct from 'ended' then
    return null;
  end if;
  -- The settlement records itself before it ends the tenancy, and books its own end of the rent.
  if exists (select 1 from public.tenancy_settlements s where s.tenancy_id = new.id) then
    return null;
  end if;

  ends_on := coalesce(new.end_date, public.business_today());
  if ends_on > public.latest_calendar_date() then
    raise exception 'end date % is after today', ends_on;
  end if;
  select * into fig from public.settlement_figures(new.id, ends_on);
  if fig.deposit_balance > 0 or fig.unallocated_payments > 0 or fig.proration_overpayment > 0 then
    raise exception 'tenancy % holds money to settle (deposit %, unallocated %, paid beyond the end %)', new.id,
      fig.deposit_balance, fig.unallocated_payments, fig.proration_overpayment;
  end if;
  perform public.close_tenancy_rent(new.workspace_id, new.id, ends_on);
  return null;
end
$$;

drop trigger if exists tenancies_end_books_rent on public.tenancies;
create trigger tenancies_end_books_rent after update of state, end_date on public.tenancies
  for each row execute function public.tenancies_end_books_rent();

-- The check the units page asks before a plain end (as in 032), which also refuses an end date in
-- the future, as the end itself does.
create or replace function public.tenancy_money_to_settle(p_workspace_id uuid, p_tenancy_id uuid, p_end_date date)
returns table (deposit_balance_minor_units bigint, unallocated_minor_units bigint,
               rent_paid_beyond_end_minor_units bigint)
language plpgsql stable security definer
set search_path = public
as $$
declare
  tn public.tenancies;
  fig record;
begin
  perform public.assert_workspace_member(p_workspace_id);
  select * into tn from public.tenancies where id = p_tenancy_id and workspace_id = p_workspace_id;
  if not found then
    raise exception 'tenancy % not found in workspace %', p_tenancy_id, p_workspace_id;
  end if;
  if tn.state <> 'active' then
    raise exception 'tenancy % is not active', tn.id;
  end if;
  if p_end_date is null or p_end_date < tn.start_date then
    raise exception 'end date % is before this tenancy started', p_end_date;
  end if;
  if p_end_date > public.latest_calendar_date() then
    raise exception 'end date % is after today', p_end_date;
  end if;
  select * into fig from public.settlement_figures(tn.id, p_end_date);
  deposit_balance_minor_units := fig.deposit_balance;
  unallocated_minor_units := fig.unallocated_payments;
  rent_paid_beyond_end_minor_units := fig.proration_overpayment;
  return next;
end
$$;

revoke all on function public.close_tenancy_rent(uuid, uuid, date), public.tenancies_end_books_rent()
  from public, anon, authenticated;
revoke all on function public.tenancy_money_to_settle(uuid, uuid, date) from public, anon;
grant execute on function public.tenancy_money_to_settle(uuid, uuid, date) to authenticated;

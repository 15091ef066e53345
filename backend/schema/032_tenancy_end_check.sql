-- What a plain end of a tenancy would leave unsettled on an end date: the deposit still held, the
-- money of its payments that paid no charge, and rent paid for days after the end date (the part of
-- the end date's cycle that proration takes off, and whatever was paid toward cycles that begin
-- after it, late fees on their rent included). A tenancy with any of these is ended by its move-out
-- settlement, which books them; money it still owes alone is collected after the end. All three are
-- the settlement's own figures, so the check and the settlement never disagree.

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
  select * into fig from public.settlement_figures(tn.id, p_end_date);

  deposit_balance_minor_units := fig.deposit_balance;
  unallocated_minor_units := fig.unallocated_payments;
  -- Cycles that begin after the end date, and the late fees charged on their rent, are not owed:
  -- what was paid toward them was paid in advance, as was the prorated-away part of the current cycle.
  rent_paid_beyond_end_minor_units := fig.proration_overpayment;
  return next;
end
$$;

revoke all on function public.tenancy_money_to_settle(uuid, uuid, date) from public, anon;
grant execute on function public.tenancy_money_to_settle(uuid, uuid, date) to authenticated;

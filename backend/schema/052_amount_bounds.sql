-- Every amount the client writes, directly or through a server function, lies within
-- ±1,000,000,000,000 paise (₹10,00,00,00,000.00). Sums of such amounts stay exact in a bigint and,
-- for any total of up to 9,007 of them at the bound, in a JSON number (2^53), which is how a total
-- reaches the client; beyond it the preview's sums could leave bigint altogether ("bigint out of
-- range") and a tenancy could never be settled. Checked by constraints named `*_bound_chk` (23514),
-- whose names the client's error mapping looks for. Totals the back end works out itself (the
-- settlement's) are not bounded: they are sums of bounded amounts.
--
-- A payment that a person records is dated no later than today, by the rule a move-out date is held
-- to (not later than today everywhere, public.latest_calendar_date()): the program proposes the
-- machine's own date, which east of the business's zone is a day ahead for part of every day. The
-- payments the back end books itself (a deposit applied, a proration credit) are dated by it.
--
-- As in 013, a project that already holds a larger amount keeps it: the constraint is then left
-- NOT VALID and holds for every row written from now on.

-- Callable by every role, as functions are by default: the constraints call it for whoever writes.
create or replace function public.amount_within_bound(amount bigint) returns boolean
language sql immutable parallel safe
as $$ select amount is null or amount between -1000000000000 and 1000000000000 $$;

do $$
declare
  columns constant text[][] := array[
    ['units', 'monthly_rent_minor_units'],
    ['tenancies', 'agreed_rent_minor_units'], ['tenancies', 'deposit_minor_units'],
    ['charges', 'amount_minor_units'],
    ['rent_charges', 'amount_minor_units'],
    ['other_charges', 'amount_minor_units'],
    ['late_fee_rules', 'cap_minor_units'],
    ['late_fee_charges', 'amount_minor_units'],
    ['payments', 'amount_minor_units'],
    ['payment_allocations', 'amount_minor_units'],
    ['utility_configs', 'default_rate_minor_units'], ['utility_configs', 'default_fixed_charge_minor_units'],
    ['utility_charges', 'rate_minor_units'], ['utility_charges', 'fixed_charge_minor_units'],
    ['utility_charges', 'total_amount_minor_units'],
    ['security_deposits', 'agreed_amount_minor_units'],
    ['security_deposit_transactions', 'amount_minor_units'],
    ['tenant_credit_transactions', 'amount_minor_units']];
  c text[];
begin
  foreach c slice 1 in array columns loop
    perform public.add_constraint_over_stored_rows(('public.' || c[1])::regclass, c[1] || '_' || c[2] || '_bound_chk',
      format('check (public.amount_within_bound(%I))', c[2]));
  end loop;
end
$$;

create or replace function public.payments_not_dated_ahead() returns trigger
language plpgsql security definer
set search_path = public
as $$
begin
  -- A time outside the range dates are kept to is refused by payments_paid_at_range_chk.
  if new.method in ('upi', 'bank', 'cash') and public.date_within_range(new.paid_at)
     and new.paid_at::date > public.latest_calendar_date() then
    raise exception 'payment date % is after today (%)', new.paid_at::date, public.latest_calendar_date();
  end if;
  return new;
end
$$;

drop trigger if exists payments_not_dated_ahead on public.payments;
create trigger payments_not_dated_ahead before insert or update of paid_at on public.payments
  for each row execute function public.payments_not_dated_ahead();

revoke all on function public.payments_not_dated_ahead() from public, anon, authenticated;

-- The state changes the database refuses.
--   * A tenancy that has ended never becomes active (or anything but ended) again: an active
--     tenancy gets due rent generated for it. A settled tenancy is ended by its settlement.
--   * Through the client's own table access (the request roles) a tenancy's state moves only from
--     active to ended, and an ended tenancy keeps an end date. The server functions, which run as
--     the owner of the tables, book their own changes.
--   * A security deposit is recorded active; it is settled only by the update that checks its
--     balance.
--   * The client cannot set the creation and archive stamps of a deposit transaction it records.

create or replace function public.tenancies_state_guard() returns trigger
language plpgsql
set search_path = public
as $$
begin
  -- Not security definer: current_user is the role that runs the update.
  if old.state = 'ended' and new.state is distinct from 'ended' then
    raise exception 'tenancy % has ended and cannot become % again', old.id, coalesce(new.state, '(none)');
  end if;
  if current_user in ('anon', 'authenticated') then
    if new.state is distinct from old.state and not (old.state = 'active' and new.state = 'ended') then
      raise exception 'tenancy state can only change from active to ended, not from % to %', old.state,
        coalesce(new.state, '(none)');
    end if;
    if new.state = 'ended' and new.end_date is null then
      raise exception 'an ended tenancy needs an end date';
    end if;
  end if;
  return new;
end
$$;

create trigger tenancies_state_guard before update on public.tenancies
  for each row execute function public.tenancies_state_guard();

create or replace function public.security_deposits_insert_guard() returns trigger
language plpgsql
set search_path = public
as $$
begin
  if new.state is distinct from 'active' or new.settled_at is not null then
    raise exception 'a security deposit is recorded active; it is settled later, at a balance of 0';
  end if;
  return new;
end
$$;

create trigger security_deposits_insert_guard before insert on public.security_deposits
  for each row execute function public.security_deposits_insert_guard();

revoke all on function public.tenancies_state_guard(), public.security_deposits_insert_guard()
  from public, anon, authenticated;

-- What the client may write when it records a deposit transaction; the stamps come from their
-- defaults.
revoke insert on public.security_deposit_transactions from authenticated;
grant insert (id, workspace_id, security_deposit_id, transaction_type, amount_minor_units, transaction_date, reason,
  settlement_id) on public.security_deposit_transactions to authenticated;

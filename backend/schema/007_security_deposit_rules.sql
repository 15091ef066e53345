-- Rules of security deposits, kept by triggers so that they hold for the client's direct writes and
-- for the settlement alike:
--   * no transaction on a settled deposit;
--   * a deduction or refund never takes more than the refundable balance
--     (received - deductions - refunds over the transactions not archived);
--   * a deposit is settled only at a balance of 0, and a settled deposit is never reopened;
--   * the deposit's parties and agreed amount, and a transaction once written, do not change.
-- The deposit row is locked while its balance is read, so concurrent writes cannot overdraw it. The
-- rules run as the owner of the tables: the balance counts every transaction of the deposit.

create or replace function public.security_deposit_balance(deposit uuid) returns bigint
language sql stable security definer
set search_path = public
as $$
  select coalesce(sum(case transaction_type when 'received' then amount_minor_units else -amount_minor_units end), 0)::bigint
  from public.security_deposit_transactions
  where security_deposit_id = deposit and archived_at is null
$$;

create or replace function public.security_deposit_transactions_guard() returns trigger
language plpgsql security definer
set search_path = public
as $$
declare
  dep public.security_deposits;
  balance bigint;
  col text;
begin
  if tg_op = 'UPDATE' then
    foreach col in array array['id', 'workspace_id', 'security_deposit_id', 'transaction_type', 'amount_minor_units',
                               'transaction_date', 'reason', 'settlement_id', 'created_at'] loop
      if (to_jsonb(new) -> col) is distinct from (to_jsonb(old) -> col) then
        raise exception 'security_deposit_transactions.% is immutable', col;
      end if;
    end loop;
    return new;
  end if;

  if new.transaction_type = 'deduction' and coalesce(btrim(new.reason), '') = '' then
    return new;  -- the deduction reason check refuses it, with its own message
  end if;
  select * into dep from public.security_deposits where id = new.security_deposit_id for update;
  if not found then
    return new;  -- the foreign key refuses it
  end if;
  if dep.state = 'settled' then
    raise exception 'security deposit % is already settled', dep.id;
  end if;
  if new.transaction_type in ('deduction', 'refund') and new.amount_minor_units is not null then
    balance := public.security_deposit_balance(dep.id);
    if new.amount_minor_units > balance then
      raise exception 'insufficient active refundable balance: requested %, available %', new.amount_minor_units, balance;
    end if;
  end if;
  return new;
end
$$;

create trigger security_deposit_transactions_guard before insert or update on public.security_deposit_transactions
  for each row execute function public.security_deposit_transactions_guard();

create or replace function public.security_deposits_guard() returns trigger
language plpgsql security definer
set search_path = public
as $$
declare
  balance bigint;
begin
  if new.workspace_id is distinct from old.workspace_id then
    raise exception 'security_deposits.workspace_id is immutable';
  elsif new.unit_id is distinct from old.unit_id then
    raise exception 'security_deposits.unit_id is immutable';
  elsif new.tenancy_id is distinct from old.tenancy_id then
    raise exception 'security_deposits.tenancy_id is immutable';
  elsif new.agreed_amount_minor_units is distinct from old.agreed_amount_minor_units then
    raise exception 'security_deposits.agreed_amount_minor_units is immutable';
  end if;
  if old.state = 'settled' and new.state is distinct from 'settled' then
    raise exception 'security deposit state cannot change once settled';
  end if;
  if old.state = 'active' and new.state = 'settled' then
    balance := public.security_deposit_balance(new.id);
    if balance <> 0 then
      raise exception 'security deposit % balance % is still refundable', new.id, balance;
    end if;
    new.settled_at := clock_timestamp();
  end if;
  return new;
end
$$;

create trigger security_deposits_guard before update on public.security_deposits
  for each row execute function public.security_deposits_guard();

revoke all on function public.security_deposit_balance(uuid), public.security_deposit_transactions_guard(),
  public.security_deposits_guard() from public, anon, authenticated;

-- Every write of the client can be tried again safely. An answer can be lost after the back end did
-- the work (a dropped connection, the client library sending a request again by itself), so the
-- client makes one key for each submission and sends it with every try:
--   * a row it inserts through the data interface carries its own id, made by the client, and is
--     sent as an insert that ignores a duplicate id (resolution=ignore-duplicates); a row whose id
--     is stored already is not inserted again, and the row comes back by a read of that id;
--   * the booking functions take the key as a last parameter with a default (callers that send the
--     earlier parameters only keep working and book as before); it becomes the id of the row they
--     book, and a try whose key is booked already returns that row.
-- A key booked with other values is refused. Tries of one key wait for each other, so two at the
-- same moment book once. Settling a move-out that was settled with the same figures returns the
-- booked settlement.
--
-- The earlier signatures are dropped so that every call resolves to exactly one function.

-- The row of `tbl` stored under `key` (its id), as JSON, or null when there is none. The row must
-- hold `expected` (column -> value); a row stored with other values is refused.
create or replace function public.row_stored_under_key(tbl regclass, key uuid, expected jsonb) returns jsonb
language plpgsql security definer
set search_path = public
as $$
declare
  booked jsonb;
  col text;
begin
  if key is null then
    return null;
  end if;
  execute format('select to_jsonb(t) from %s t where t.id = $1', tbl) into booked using key;
  if booked is null then
    return null;
  end if;
  for col in select jsonb_object_keys(expected) loop
    if (booked -> col) is distinct from (expected -> col) then
      raise exception 'request key % was already used for a different % row', key, tbl::text;
    end if;
  end loop;
  return booked;
end
$$;

-- As row_stored_under_key, for a booking function: it holds the key until the transaction ends, so a
-- try that arrives meanwhile waits for this one and then finds its row.
create or replace function public.row_booked_under_key(tbl regclass, key uuid, expected jsonb) returns jsonb
language plpgsql security definer
set search_path = public
as $$
begin
  if key is not null then
    perform pg_advisory_xact_lock(hashtextextended('request key:' || tbl::text || ':' || key::text, 0));
  end if;
  return public.row_stored_under_key(tbl, key, expected);
end
$$;

-- ---------------------------------------------------------------------------------------------
-- Rows the client inserts through the data interface. The trigger fires before the table's other
-- insert triggers (they run in name order), so a row sent again is neither checked again against
-- its own first copy (a deposit's balance) nor inserted twice; it is skipped, and the insert
-- returns no row. It takes no lock of its own: an insert may hold thousands of rows, and two tries
-- of one row at the same moment are already kept apart by the primary key. Its arguments are the columns the client sends. A caller who is no member of the
-- row's workspace is left to the permission rules.

create or replace function public.insert_once() returns trigger
language plpgsql security definer
set search_path = public
as $$
declare
  sent jsonb := '{}';
  row_values jsonb := to_jsonb(new);
  col text;
begin
  if auth.uid() is not null and not public.is_workspace_member(new.workspace_id) then
    return new;
  end if;
  foreach col in array tg_argv loop
    sent := sent || jsonb_build_object(col, row_values -> col);
  end loop;
  if public.row_stored_under_key(tg_relid::regclass, new.id, sent) is not null then
    return null;
  end if;
  return new;
end
$$;

create trigger insert_once before insert on public.properties
  for each row execute function public.insert_once('workspace_id', 'name', 'type', 'location');
create trigger insert_once before insert on public.units
  for each row execute function public.insert_once('workspace_id', 'property_id', 'label', 'monthly_rent_minor_units');
create trigger insert_once before insert on public.tenants
  for each row execute function public.insert_once('workspace_id', 'full_name', 'phone');
create trigger insert_once before insert on public.tenancies
  for each row execute function public.insert_once('workspace_id', 'unit_id', 'tenant_id', 'start_date',
                                                   'agreed_rent_minor_units', 'due_day');
create trigger insert_once before insert on public.late_fee_rules
  for each row execute function public.insert_once('workspace_id', 'tenancy_id', 'fee_type', 'fee_value',
                                                   'grace_period_days', 'cap_minor_units');
create trigger insert_once before insert on public.utility_configs
  for each row execute function public.insert_once('workspace_id', 'unit_id', 'utility_type', 'billing_mode',
                                                   'meter_number', 'default_rate_minor_units',
                                                   'default_fixed_charge_minor_units', 'auto_bill_start_date');
create trigger insert_once before insert on public.security_deposits
  for each row execute function public.insert_once('workspace_id', 'unit_id', 'tenancy_id', 'agreed_amount_minor_units');
create trigger insert_once before insert on public.security_deposit_transactions
  for each row execute function public.insert_once('workspace_id', 'security_deposit_id', 'transaction_type',
                                                   'amount_minor_units', 'transaction_date', 'reason');

-- ---------------------------------------------------------------------------------------------
-- Charges and waivers. The key check stands at the top; what follows books as before.

drop function if exists public.create_rent_charge(uuid, uuid, date, bigint);

create function public.create_rent_charge(p_workspace_id uuid, p_tenancy_id uuid, p_due_date date,
                                          p_amount_minor_units bigint, p_rent_charge_id uuid default null)
returns public.rent_charges
language plpgsql security definer
set search_path = public
as $$
declare
  booked jsonb;
  ledger_id uuid;
  result public.rent_charges;
begin
  perform public.assert_workspace_member(p_workspace_id);
  booked := public.row_booked_under_key('public.rent_charges', p_rent_charge_id, jsonb_build_object(
    'workspace_id', p_workspace_id, 'tenancy_id', p_tenancy_id, 'due_date', p_due_date,
    'amount_minor_units', p_amount_minor_units));
  if booked is not null then
    return jsonb_populate_record(null::public.rent_charges, booked);
  end if;

  if p_amount_minor_units is null or p_amount_minor_units <= 0 then
    raise exception 'amount_minor_units must be greater than zero';
  end if;
  if not exists (select 1 from public.tenancies where id = p_tenancy_id and workspace_id = p_workspace_id) then
    raise exception 'tenancy % not found in workspace %', p_tenancy_id, p_workspace_id;
  end if;
  if p_due_date is null then
    raise exception 'a due date is required' using errcode = '23514';
  end if;
  insert into public.charges (workspace_id, tenancy_id, charge_type, amount_minor_units)
  values (p_workspace_id, p_tenancy_id, 'rent', p_amount_minor_units) returning id into ledger_id;
  insert into public.rent_charges (id, workspace_id, tenancy_id, charge_id, due_date, amount_minor_units, status)
  values (coalesce(p_rent_charge_id, gen_random_uuid()), p_workspace_id, p_tenancy_id, ledger_id, p_due_date,
          p_amount_minor_units, 'pending')
  returning * into result;
  return result;
end
$$;

drop function if exists public.create_other_charge(uuid, uuid, text, bigint, date);

create function public.create_other_charge(p_workspace_id uuid, p_tenancy_id uuid, p_description text,
                                           p_amount_minor_units bigint, p_charge_date date,
                                           p_other_charge_id uuid default null)
returns public.other_charges
language plpgsql security definer
set search_path = public
as $$
declare
  booked jsonb;
  ledger_id uuid;
  result public.other_charges;
begin
  perform public.assert_workspace_member(p_workspace_id);
  booked := public.row_booked_under_key('public.other_charges', p_other_charge_id, jsonb_build_object(
    'workspace_id', p_workspace_id, 'tenancy_id', p_tenancy_id, 'description', btrim(p_description),
    'amount_minor_units', p_amount_minor_units, 'charge_date', p_charge_date));
  if booked is not null then
    return jsonb_populate_record(null::public.other_charges, booked);
  end if;

  if p_amount_minor_units is null or p_amount_minor_units <= 0 then
    raise exception 'amount_minor_units must be greater than zero';
  end if;
  if p_description is null or btrim(p_description) = '' then
    raise exception 'a description is required';
  end if;
  if not exists (select 1 from public.tenancies where id = p_tenancy_id and workspace_id = p_workspace_id) then
    raise exception 'tenancy % not found in workspace %', p_tenancy_id, p_workspace_id;
  end if;
  if p_charge_date is null then
    raise exception 'a charge date is required' using errcode = '23514';
  end if;
  insert into public.charges (workspace_id, tenancy_id, charge_type, amount_minor_units)
  values (p_workspace_id, p_tenancy_id, 'other', p_amount_minor_units) returning id into ledger_id;
  insert into public.other_charges (id, workspace_id, tenancy_id, charge_id, description, amount_minor_units, status,
                                    charge_date)
  values (coalesce(p_other_charge_id, gen_random_uuid()), p_workspace_id, p_tenancy_id, ledger_id, btrim(p_description),
          p_amount_minor_units, 'unpaid', p_charge_date)
  returning * into result;
  return result;
end
$$;

drop function if exists public.create_utility_charge(uuid, uuid, uuid, text, text, date, date, numeric, numeric, bigint,
  bigint, bigint);

create function public.create_utility_charge(
  p_workspace_id uuid, p_unit_id uuid, p_tenancy_id uuid, p_utility_type text, p_billing_mode text,
  p_period_start date, p_period_end date, p_previous_reading numeric, p_current_reading numeric,
  p_rate_minor_units bigint, p_fixed_charge_minor_units bigint, p_total_amount_minor_units bigint,
  p_utility_charge_id uuid default null)
returns public.utility_charges
language plpgsql security definer
set search_path = public
as $$
declare
  booked jsonb;
  ledger_id uuid;
  result public.utility_charges;
begin
  perform public.assert_workspace_member(p_workspace_id);
  booked := public.row_booked_under_key('public.utility_charges', p_utility_charge_id, jsonb_build_object(
    'workspace_id', p_workspace_id, 'unit_id', p_unit_id, 'tenancy_id', p_tenancy_id, 'utility_type', p_utility_type,
    'billing_mode', p_billing_mode, 'period_start', p_period_start, 'period_end', p_period_end,
    'previous_reading', p_previous_reading, 'current_reading', p_current_reading,
    'rate_minor_units', p_rate_minor_units, 'fixed_charge_minor_units', p_fixed_charge_minor_units,
    'total_amount_minor_units', p_total_amount_minor_units));
  if booked is not null then
    return jsonb_populate_record(null::public.utility_charges, booked);
  end if;

  if not exists (select 1 from public.units where id = p_unit_id and workspace_id = p_workspace_id) then
    raise exception 'unit % not found in workspace %', p_unit_id, p_workspace_id;
  end if;
  if p_tenancy_id is not null
     and not exists (select 1 from public.tenancies where id = p_tenancy_id and workspace_id = p_workspace_id) then
    raise exception 'tenancy % not found in workspace %', p_tenancy_id, p_workspace_id;
  end if;
  if p_total_amount_minor_units is null then
    raise exception 'the bill total is required' using errcode = '23514';
  end if;

  -- Only a bill with a tenancy can be paid: it alone gets a ledger charge and a status.
  if p_tenancy_id is not null then
    insert into public.charges (workspace_id, tenancy_id, charge_type, amount_minor_units)
    values (p_workspace_id, p_tenancy_id, 'utility', p_total_amount_minor_units) returning id into ledger_id;
  end if;
  insert into public.utility_charges (id, workspace_id, unit_id, tenancy_id, utility_type, billing_mode, period_start,
    period_end, previous_reading, current_reading, rate_minor_units, fixed_charge_minor_units, total_amount_minor_units,
    status, charge_id, meter_number_snapshot)
  values (coalesce(p_utility_charge_id, gen_random_uuid()), p_workspace_id, p_unit_id, p_tenancy_id, p_utility_type,
    p_billing_mode, p_period_start, p_period_end, p_previous_reading, p_current_reading, p_rate_minor_units,
    p_fixed_charge_minor_units, p_total_amount_minor_units,
    case when p_tenancy_id is null then null when p_total_amount_minor_units <= 0 then 'paid' else 'unpaid' end,
    ledger_id,
    (select c.meter_number from public.utility_configs c
     where c.unit_id = p_unit_id and c.utility_type = p_utility_type and c.archived_at is null))
  returning * into result;
  return result;
end
$$;

drop function if exists public.waive_late_fee_charge(uuid, uuid, text, text);

create function public.waive_late_fee_charge(p_workspace_id uuid, p_late_fee_charge_id uuid, p_reason_code text,
                                             p_reason text, p_adjustment_id uuid default null)
returns public.late_fee_adjustments
language plpgsql security definer
set search_path = public
as $$
declare
  booked jsonb;
  fee public.late_fee_charges;
  result public.late_fee_adjustments;
begin
  perform public.assert_workspace_member(p_workspace_id);
  booked := public.row_booked_under_key('public.late_fee_adjustments', p_adjustment_id, jsonb_build_object(
    'workspace_id', p_workspace_id, 'late_fee_charge_id', p_late_fee_charge_id, 'reason_code', p_reason_code,
    'reason', btrim(p_reason)));
  if booked is not null then
    return jsonb_populate_record(null::public.late_fee_adjustments, booked);
  end if;

  select * into fee from public.late_fee_charges
  where id = p_late_fee_charge_id and workspace_id = p_workspace_id
  for update;
  if not found then
    raise exception 'late fee charge % not found in workspace %', p_late_fee_charge_id, p_workspace_id;
  end if;
  if p_reason is null or btrim(p_reason) = '' then
    raise exception 'a reason is required';
  end if;
  if p_reason_code is null or p_reason_code not in ('waived', 'reversed', 'corrected') then
    raise exception 'unknown adjustment reason code %', p_reason_code;
  end if;
  if exists (select 1 from public.late_fee_adjustments where late_fee_charge_id = fee.id) then
    raise exception 'late fee charge % has already been adjusted', fee.id;
  end if;
  if exists (select 1 from public.payment_allocations where charge_id = fee.charge_id) then
    raise exception 'late fee charge % has already collected a payment', fee.id;
  end if;
  insert into public.late_fee_adjustments (id, workspace_id, late_fee_charge_id, reason_code, reason, created_by)
  values (coalesce(p_adjustment_id, gen_random_uuid()), p_workspace_id, fee.id, p_reason_code, btrim(p_reason),
          auth.uid())
  returning * into result;
  return result;
end
$$;

-- ---------------------------------------------------------------------------------------------
-- The move-out settlement. Its booking is public.book_tenancy_move_out (the function that until
-- now was called by the client); settle_tenancy_move_out checks the key and repeats in front of it.
-- What each settlement was asked with is kept beside it, so that a repeat can be told from a
-- settlement of other figures.

alter function public.settle_tenancy_move_out(uuid, uuid, date, jsonb, jsonb) rename to book_tenancy_move_out;
revoke all on function public.book_tenancy_move_out(uuid, uuid, date, jsonb, jsonb) from public, anon, authenticated;

create table public.tenancy_settlement_requests (
  settlement_id uuid primary key,
  workspace_id uuid not null references public.workspaces (id),
  request_key uuid unique,
  deposit_allocations jsonb not null,
  created_at timestamptz not null default clock_timestamp(),
  constraint tenancy_settlement_requests_settlement_id_fkey foreign key (workspace_id, settlement_id)
    references public.tenancy_settlements (workspace_id, id)
);
alter table public.tenancy_settlement_requests enable row level security;
revoke all on table public.tenancy_settlement_requests from public, anon, authenticated;
-- Only the settlement function reads and writes it; were it ever granted, members would see their own.
create policy tenancy_settlement_requests_select on public.tenancy_settlement_requests for select to authenticated
  using (public.is_workspace_member(workspace_id));

-- The deposit allocation lines as the settlement books them: the lines above 0, in their order,
-- with the keys that count. Null for anything but a list (the booking refuses it).
create or replace function public.settlement_request_lines(lines jsonb) returns jsonb
language sql immutable
as $$
  select case when jsonb_typeof(coalesce(lines, '[]')) <> 'array' then null else (
    select coalesce(jsonb_agg(jsonb_build_object(
             'is_current_cycle', coalesce(x.e -> 'is_current_cycle' = 'true'::jsonb, false),
             'charge_id', case when x.e -> 'is_current_cycle' = 'true'::jsonb then null else x.e -> 'charge_id' end,
             'amount_minor_units', x.e -> 'amount_minor_units') order by x.o), '[]'::jsonb)
    from jsonb_array_elements(coalesce(lines, '[]')) with ordinality as x(e, o)
    where (x.e -> 'amount_minor_units') is distinct from '0'::jsonb) end
$$;

create function public.settle_tenancy_move_out(p_workspace_id uuid, p_tenancy_id uuid, p_move_out_date date,
                                               p_other_charges jsonb, p_deposit_allocations jsonb,
                                               p_settlement_id uuid default null)
returns public.tenancy_settlements
language plpgsql security definer
set search_path = public
as $$
declare
  lines jsonb := public.settlement_request_lines(p_deposit_allocations);
  asked public.tenancy_settlement_requests;
  settlement public.tenancy_settlements;
begin
  perform public.assert_workspace_member(p_workspace_id);
  perform pg_advisory_xact_lock(hashtextextended('settle_tenancy_move_out:' || coalesce(p_tenancy_id::text, ''), 0));

  if p_settlement_id is not null then
    select * into asked from public.tenancy_settlement_requests where request_key = p_settlement_id;
    if found then
      select * into settlement from public.tenancy_settlements where id = asked.settlement_id;
      if settlement.workspace_id <> p_workspace_id or settlement.tenancy_id is distinct from p_tenancy_id
         or settlement.move_out_date is distinct from p_move_out_date
         or asked.deposit_allocations is distinct from lines then
        raise exception 'settlement key % was already used for a different settlement', p_settlement_id;
      end if;
      return settlement;
    end if;
  end if;

  -- The same settlement asked for again (under another key): what was booked.
  select s.* into settlement
  from public.tenancy_settlements s join public.tenancy_settlement_requests r on r.settlement_id = s.id
  where s.tenancy_id = p_tenancy_id and s.workspace_id = p_workspace_id
    and s.move_out_date = p_move_out_date and r.deposit_allocations = lines;
  if found then
    return settlement;
  end if;

  settlement := public.book_tenancy_move_out(p_workspace_id, p_tenancy_id, p_move_out_date, p_other_charges,
                                             p_deposit_allocations);
  insert into public.tenancy_settlement_requests (settlement_id, workspace_id, request_key, deposit_allocations)
  values (settlement.id, p_workspace_id, p_settlement_id, coalesce(lines, '[]'));
  return settlement;
end
$$;

-- A page opened on a tenancy that is settled already shows what was booked.
grant select on public.tenancy_settlements to authenticated;

-- ---------------------------------------------------------------------------------------------
-- Who may call what.

revoke all on function public.row_booked_under_key(regclass, uuid, jsonb),
  public.row_stored_under_key(regclass, uuid, jsonb), public.insert_once(),
  public.settlement_request_lines(jsonb) from public, anon, authenticated;
revoke all on function public.create_rent_charge(uuid, uuid, date, bigint, uuid),
  public.create_other_charge(uuid, uuid, text, bigint, date, uuid),
  public.create_utility_charge(uuid, uuid, uuid, text, text, date, date, numeric, numeric, bigint, bigint, bigint, uuid),
  public.waive_late_fee_charge(uuid, uuid, text, text, uuid),
  public.settle_tenancy_move_out(uuid, uuid, date, jsonb, jsonb, uuid)
  from public, anon;
grant execute on function public.create_rent_charge(uuid, uuid, date, bigint, uuid),
  public.create_other_charge(uuid, uuid, text, bigint, date, uuid),
  public.create_utility_charge(uuid, uuid, uuid, text, text, date, date, numeric, numeric, bigint, bigint, bigint, uuid),
  public.waive_late_fee_charge(uuid, uuid, text, text, uuid),
  public.settle_tenancy_move_out(uuid, uuid, date, jsonb, jsonb, uuid)
  to authenticated;

-- Recording a payment and refunding a tenant credit can be tried again safely. The client makes a
-- key for one submission and sends it with every try: it becomes the id of the payment (or of the
-- refund transaction). A try whose key is already booked returns what was booked, with its receipt
-- number unchanged, instead of booking it again; a key booked for something else is refused. Tries
-- of one key wait for each other, so two at the same moment book once.
--
-- The key is a new last parameter with a default: callers that send the earlier parameters only
-- keep working and book as before. The earlier signatures are dropped so that every call resolves
-- to exactly one function.

drop function if exists public.record_payment_with_allocations(uuid, uuid, bigint, text, timestamp, text, jsonb);

create function public.record_payment_with_allocations(
  p_workspace_id uuid, p_tenancy_id uuid, p_amount_minor_units bigint, p_method text, p_paid_at timestamp,
  p_reference_note text, p_allocations jsonb, p_payment_id uuid default null)
returns public.payments
language plpgsql security definer
set search_path = public
as $$
declare
  tn public.tenancies;
  pay public.payments;
  line jsonb;
  kind text;
  ref uuid;
  amt bigint;
  allocated_total bigint := 0;
  charge_amount bigint;
  charge_tenancy uuid;
  ledger_id uuid;
  already bigint;
  lines jsonb := coalesce(p_allocations, '[]'::jsonb);
begin
  perform public.assert_workspace_member(p_workspace_id);
  if p_payment_id is not null then
    perform pg_advisory_xact_lock(hashtextextended('record_payment_with_allocations:' || p_payment_id::text, 0));
    select * into pay from public.payments where id = p_payment_id;
    if found then
      if pay.workspace_id <> p_workspace_id or pay.tenancy_id is distinct from p_tenancy_id
         or pay.amount_minor_units is distinct from p_amount_minor_units or pay.method is distinct from p_method
         or pay.paid_at is distinct from p_paid_at or pay.reference_note is distinct from p_reference_note then
        raise exception 'payment key % was already used for a different payment', p_payment_id;
      end if;
      return pay;
    end if;
  end if;
  if p_amount_minor_units is null or p_amount_minor_units <= 0 then
    raise exception 'amount_minor_units must be greater than zero';
  end if;
  select * into tn from public.tenancies where id = p_tenancy_id and workspace_id = p_workspace_id;
  if not found then
    raise exception 'tenancy % not found in workspace %', p_tenancy_id, p_workspace_id;
  end if;
  if p_method is null or p_method not in ('upi', 'bank', 'cash') then
    raise exception 'payment method % cannot be recorded here', coalesce(p_method, '(none)');
  end if;
  if p_paid_at is null then
    raise exception 'the payment time is required';
  end if;
  if jsonb_typeof(lines) <> 'array' then
    raise exception 'allocations must be a list';
  end if;

  -- Lock every charge the lines name, in one order, before reading what was paid on them.
  perform 1 from public.rent_charges where id in (
    select (e ->> 'charge_ref_id')::uuid from jsonb_array_elements(lines) e where e ->> 'charge_type' = 'rent')
    order by id for update;
  perform 1 from public.utility_charges where id in (
    select (e ->> 'charge_ref_id')::uuid from jsonb_array_elements(lines) e where e ->> 'charge_type' = 'utility')
    order by id for update;
  perform 1 from public.late_fee_charges where id in (
    select (e ->> 'charge_ref_id')::uuid from jsonb_array_elements(lines) e where e ->> 'charge_type' = 'late_fee')
    order by id for update;
  perform 1 from public.other_charges where id in (
    select (e ->> 'charge_ref_id')::uuid from jsonb_array_elements(lines) e where e ->> 'charge_type' = 'other')
    order by id for update;

  insert into public.payments (id, workspace_id, tenancy_id, amount_minor_units, method, paid_at, reference_note,
                               created_by)
  values (coalesce(p_payment_id, gen_random_uuid()), p_workspace_id, p_tenancy_id, p_amount_minor_units, p_method,
          p_paid_at, p_reference_note, auth.uid())
  returning * into pay;

  for line in select e from jsonb_array_elements(lines) e loop
    kind := line ->> 'charge_type';
    ref := (line ->> 'charge_ref_id')::uuid;
    amt := (line ->> 'amount_minor_units')::bigint;
    if amt is null or amt <= 0 then
      raise exception 'amount_minor_units must be greater than zero';
    end if;
    allocated_total := allocated_total + amt;
    if allocated_total > p_amount_minor_units then
      raise exception 'allocations exceed payment amount';
    end if;

    if kind = 'rent' then
      select r.amount_minor_units, r.tenancy_id into charge_amount, charge_tenancy
      from public.rent_charges r where r.id = ref and r.workspace_id = p_workspace_id;
      if not found then
        raise exception 'rent charge % not found in workspace %', ref, p_workspace_id;
      end if;
      if charge_tenancy <> p_tenancy_id then
        raise exception 'charge % belongs to a different tenancy than this payment', ref;
      end if;
      select coalesce(sum(a.amount_minor_units), 0) into already from public.payment_allocations a where a.rent_charge_id = ref;
      if already + amt > charge_amount then
        raise exception 'allocations exceed rent charge amount';
      end if;
      insert into public.payment_allocations (workspace_id, payment_id, rent_charge_id, amount_minor_units)
      values (p_workspace_id, pay.id, ref, amt);
      update public.rent_charges set status = public.charge_status(charge_amount, already + amt, 'pending') where id = ref;

    elsif kind in ('utility', 'late_fee', 'other') then
      if kind = 'utility' then
        select u.total_amount_minor_units, u.tenancy_id, u.charge_id into charge_amount, charge_tenancy, ledger_id
        from public.utility_charges u where u.id = ref and u.workspace_id = p_workspace_id;
        if not found then
          raise exception 'utility charge % not found in workspace %', ref, p_workspace_id;
        end if;
        if ledger_id is null or charge_tenancy is null then
          raise exception 'utility charge % is not payable', ref;
        end if;
      elsif kind = 'late_fee' then
        select f.amount_minor_units, f.tenancy_id, f.charge_id into charge_amount, charge_tenancy, ledger_id
        from public.late_fee_charges f where f.id = ref and f.workspace_id = p_workspace_id;
        if not found then
          raise exception 'late fee charge % not found in workspace %', ref, p_workspace_id;
        end if;
        if exists (select 1 from public.late_fee_adjustments ad where ad.late_fee_charge_id = ref) then
          raise exception 'late fee charge % has been waived, reversed, or corrected and can no longer be paid', ref;
        end if;
      else
        select o.amount_minor_units, o.tenancy_id, o.charge_id into charge_amount, charge_tenancy, ledger_id
        from public.other_charges o where o.id = ref and o.workspace_id = p_workspace_id;
        if not found then
          raise exception 'other charge % not found in workspace %', ref, p_workspace_id;
        end if;
      end if;
      if charge_tenancy <> p_tenancy_id then
        raise exception 'charge % belongs to a different tenancy than this payment', ref;
      end if;
      select coalesce(sum(a.amount_minor_units), 0) into already from public.payment_allocations a where a.charge_id = ledger_id;
      if already + amt > charge_amount then
        raise exception 'allocations exceed % charge amount', replace(kind, '_', ' ');
      end if;
      insert into public.payment_allocations (workspace_id, payment_id, charge_id, amount_minor_units)
      values (p_workspace_id, pay.id, ledger_id, amt);
      if kind = 'utility' then
        update public.utility_charges set status = public.charge_status(charge_amount, already + amt, 'unpaid') where id = ref;
      elsif kind = 'late_fee' then
        update public.late_fee_charges set status = public.charge_status(charge_amount, already + amt, 'unpaid') where id = ref;
      else
        update public.other_charges set status = public.charge_status(charge_amount, already + amt, 'unpaid') where id = ref;
      end if;

    else
      raise exception 'unknown charge_type %', coalesce(kind, '(none)');
    end if;
  end loop;

  insert into public.payment_receipt_snapshots (workspace_id, payment_id, receipt_number, tenant_name, property_name,
                                                unit_label, workspace_name)
  select p_workspace_id, pay.id, public.next_receipt_number(p_workspace_id), coalesce(te.full_name, ''),
         coalesce(pr.name, ''), coalesce(u.label, ''), coalesce(w.name, '')
  from public.workspaces w
  left join public.units u on u.id = tn.unit_id
  left join public.properties pr on pr.id = u.property_id
  left join public.tenants te on te.id = tn.tenant_id
  where w.id = p_workspace_id;

  return pay;
end
$$;

drop function if exists public.refund_tenant_credit(uuid, uuid, bigint, date, text);

create function public.refund_tenant_credit(p_workspace_id uuid, p_tenant_credit_id uuid, p_amount_minor_units bigint,
                                            p_transaction_date date, p_reason text, p_refund_id uuid default null)
returns public.tenant_credit_transactions
language plpgsql security definer
set search_path = public
as $$
declare
  credit public.tenant_credits;
  remaining bigint;
  result public.tenant_credit_transactions;
begin
  perform public.assert_workspace_member(p_workspace_id);
  if p_refund_id is not null then
    perform pg_advisory_xact_lock(hashtextextended('refund_tenant_credit:' || p_refund_id::text, 0));
    select * into result from public.tenant_credit_transactions where id = p_refund_id;
    if found then
      if result.workspace_id <> p_workspace_id or result.tenant_credit_id is distinct from p_tenant_credit_id
         or result.transaction_type <> 'refunded' or result.amount_minor_units is distinct from p_amount_minor_units then
        raise exception 'refund key % was already used for a different refund', p_refund_id;
      end if;
      return result;
    end if;
  end if;
  select * into credit from public.tenant_credits where id = p_tenant_credit_id and workspace_id = p_workspace_id for update;
  if not found then
    raise exception 'tenant credit % not found', p_tenant_credit_id;
  end if;
  if p_amount_minor_units is null or p_amount_minor_units <= 0 then
    raise exception 'a refund must be more than 0 paise' using errcode = '23514';
  end if;
  select coalesce(sum(case transaction_type when 'issued' then amount_minor_units else -amount_minor_units end), 0)
  into remaining from public.tenant_credit_transactions where tenant_credit_id = credit.id;
  if credit.state <> 'active' or p_amount_minor_units > remaining then
    raise exception 'insufficient active credit balance: requested %, remaining %', p_amount_minor_units, remaining;
  end if;
  insert into public.tenant_credit_transactions (id, workspace_id, tenant_credit_id, transaction_type, amount_minor_units,
                                                 transaction_date, reason, created_by)
  values (coalesce(p_refund_id, gen_random_uuid()), p_workspace_id, credit.id, 'refunded', p_amount_minor_units,
          coalesce(p_transaction_date, public.business_today()), nullif(btrim(p_reason), ''), auth.uid())
  returning * into result;
  if remaining = p_amount_minor_units then
    update public.tenant_credits set state = 'refunded' where id = credit.id;
  end if;
  return result;
end
$$;

revoke all on function public.record_payment_with_allocations(uuid, uuid, bigint, text, timestamp, text, jsonb, uuid),
  public.refund_tenant_credit(uuid, uuid, bigint, date, text, uuid) from public, anon;
grant execute on function public.record_payment_with_allocations(uuid, uuid, bigint, text, timestamp, text, jsonb, uuid),
  public.refund_tenant_credit(uuid, uuid, bigint, date, text, uuid) to authenticated;

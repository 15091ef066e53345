-- A payment or a credit refund sent again with its key is booked once; a key booked for something
-- else is refused; callers that send no key book as before.
begin;
select plan(16);

\ir support/common.sql

-- A payment of tenancy 1 with the given key and amount, allocated to the January rent.
create function tst.pay(payment_key uuid, amount bigint default 400000) returns text language sql as $$
  select tst.err(format($q$select public.record_payment_with_allocations(%L, %L, %s, 'upi', '2025-03-14T10:00:00',
      'UPI 77', jsonb_build_array(jsonb_build_object('charge_type', 'rent', 'charge_ref_id', %L,
                                                     'amount_minor_units', 300000)), %L)$q$,
    '10000000-0000-0000-0000-000000000001', '50000000-0000-0000-0000-000000000001', amount,
    (select id from public.rent_charges where due_date = '2025-01-01'), payment_key))
$$;
create function tst.refund(refund_key uuid, amount bigint default 100000) returns text language sql as $$
  select tst.err(format('select public.refund_tenant_credit(%L, %L, %s, %L, %L, %L)', '10000000-0000-0000-0000-000000000001',
    '70000000-0000-0000-0000-000000000001', amount, '2025-03-15', 'Bank transfer', refund_key))
$$;

insert into auth.users (id, email, encrypted_password) values ('00000000-0000-0000-0000-00000000000a', 'owner@example.com', 'x');
insert into public.workspaces (id, name) values ('10000000-0000-0000-0000-000000000001', 'Key Rentals');
insert into public.workspace_members (workspace_id, profile_id, role)
values ('10000000-0000-0000-0000-000000000001', '00000000-0000-0000-0000-00000000000a', 'owner');
insert into public.properties (id, workspace_id, name)
values ('20000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', 'Lake View');
insert into public.units (id, workspace_id, property_id, label)
values ('30000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', '20000000-0000-0000-0000-000000000001', 'U1');
insert into public.tenants (id, workspace_id, full_name)
values ('40000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', 'Asha');
insert into public.tenancies (id, workspace_id, unit_id, tenant_id, start_date, agreed_rent_minor_units)
values ('50000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000001',
        '40000000-0000-0000-0000-000000000001', '2025-01-01', 1000000);
insert into public.tenant_credits (id, workspace_id, tenancy_id)
values ('70000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', '50000000-0000-0000-0000-000000000001');
insert into public.tenant_credit_transactions (workspace_id, tenant_credit_id, transaction_type, amount_minor_units,
                                               transaction_date)
values ('10000000-0000-0000-0000-000000000001', '70000000-0000-0000-0000-000000000001', 'issued', 250000, '2025-03-01');

set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000a');
select count(*) from public.create_rent_charge('10000000-0000-0000-0000-000000000001',
  '50000000-0000-0000-0000-000000000001', '2025-01-01', 1000000);

-- ---------------------------------------------------------------- payments
select is(tst.pay('80000000-0000-0000-0000-000000000001'), 'no error', 'a payment is recorded with its key');
select is((select id::text from public.payments), '80000000-0000-0000-0000-000000000001', 'the key is the payment''s id');
select is(tst.pay('80000000-0000-0000-0000-000000000001'), 'no error', 'the same key sent again is answered');
select is((select jsonb_build_object('payments', (select count(*) from public.payments),
                                     'allocated', (select sum(amount_minor_units) from public.payment_allocations),
                                     'receipts', (select string_agg(receipt_number, ',') from public.payment_receipt_snapshots))),
  '{"payments": 1, "allocated": 300000, "receipts": "RCT-000001"}'::jsonb,
  'one payment, one allocation and one receipt number for the key');
select is((select to_jsonb(p) - 'created_at' - 'updated_at' from public.record_payment_with_allocations(
            '10000000-0000-0000-0000-000000000001', '50000000-0000-0000-0000-000000000001', 400000, 'upi',
            '2025-03-14T10:00:00', 'UPI 77', '[]', '80000000-0000-0000-0000-000000000001') p),
  (select to_jsonb(p) - 'created_at' - 'updated_at' from public.payments p),
  'a repeated key returns the payment already recorded');
select matches(tst.pay('80000000-0000-0000-0000-000000000001', 400100),
  '^P0001: payment key .* was already used for a different payment', 'the key of another amount is refused');
select is(tst.pay('80000000-0000-0000-0000-000000000002'), 'no error', 'a new key records a new payment');
select is((select string_agg(receipt_number, ',' order by receipt_number) from public.payment_receipt_snapshots),
  'RCT-000001,RCT-000002', 'the new payment has the next receipt number');
select is(tst.err($$select public.record_payment_with_allocations(p_workspace_id => '10000000-0000-0000-0000-000000000001',
    p_tenancy_id => '50000000-0000-0000-0000-000000000001', p_amount_minor_units => 1000, p_method => 'cash',
    p_paid_at => '2025-03-15T09:00:00', p_reference_note => null, p_allocations => '[]')$$), 'no error',
  'a caller with the earlier named parameters records a payment');
select is((select count(*)::int from public.payments), 3, 'a payment without a key is booked as before');

-- ---------------------------------------------------------------- credit refunds
select is(tst.refund('90000000-0000-0000-0000-000000000001'), 'no error', 'a refund is recorded with its key');
select is(tst.refund('90000000-0000-0000-0000-000000000001'), 'no error', 'the same refund key sent again is answered');
select is((select count(*)::int || '|' || sum(amount_minor_units) from public.tenant_credit_transactions
           where transaction_type = 'refunded'), '1|100000', 'the refund is booked once');
select matches(tst.refund('90000000-0000-0000-0000-000000000001', 150000),
  '^P0001: refund key .* was already used for a different refund', 'the refund key of another amount is refused');
select is(tst.err($$select public.refund_tenant_credit(p_workspace_id => '10000000-0000-0000-0000-000000000001',
    p_tenant_credit_id => '70000000-0000-0000-0000-000000000001', p_amount_minor_units => 150000,
    p_transaction_date => '2025-03-15', p_reason => null)$$), 'no error',
  'a caller with the earlier named parameters records a refund');
reset role;
select is((select string_agg(p.proname || '/' || p.pronargs, ',' order by p.proname) from pg_proc p
           where p.pronamespace = 'public'::regnamespace
             and p.proname in ('record_payment_with_allocations', 'refund_tenant_credit')),
  'record_payment_with_allocations/8,refund_tenant_credit/6', 'each function has one signature');

select * from finish();
rollback;

-- Each constraint the client's error mapping relies on fires with its code and its name.
begin;
select plan(40);

\ir support/common.sql

insert into auth.users (id, email, encrypted_password)
values ('00000000-0000-0000-0000-0000000000a1', 'owner@example.com', 'x');
insert into public.workspaces (id, name) values ('10000000-0000-0000-0000-000000000001', 'Constraint Rentals');
insert into public.properties (id, workspace_id, name)
values ('20000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', 'Lake View');
insert into public.units (id, workspace_id, property_id, label, monthly_rent_minor_units)
values ('30000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001',
        '20000000-0000-0000-0000-000000000001', 'A-101', 1250000),
       ('30000000-0000-0000-0000-000000000002', '10000000-0000-0000-0000-000000000001',
        '20000000-0000-0000-0000-000000000001', 'A-102', 1000000);
insert into public.tenants (id, workspace_id, full_name)
values ('40000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', 'Asha Rao');
insert into public.tenancies (id, workspace_id, unit_id, tenant_id, start_date, agreed_rent_minor_units)
values ('50000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001',
        '30000000-0000-0000-0000-000000000001', '40000000-0000-0000-0000-000000000001', '2025-01-05', 1250000);

-- profiles come from auth.users
select ok(exists (select 1 from public.profiles where id = '00000000-0000-0000-0000-0000000000a1'),
   'a new auth user gets a profile');

-- units
select matches(tst.err($$insert into public.units (workspace_id, property_id, label) values
  ('10000000-0000-0000-0000-000000000001', '20000000-0000-0000-0000-000000000001', 'A-101')$$),
  '^23505: ', 'a second unit with the same label in a property is refused with 23505');
select matches(tst.err($$insert into public.units (workspace_id, property_id, label) values
  ('10000000-0000-0000-0000-000000000001', '20000000-0000-0000-0000-000000000001', 'a-101')$$),
  '^23505: ', 'unit labels are compared without letter case');
update public.units set archived_at = now() where id = '30000000-0000-0000-0000-000000000002';
select is(tst.err($$insert into public.units (workspace_id, property_id, label) values
  ('10000000-0000-0000-0000-000000000001', '20000000-0000-0000-0000-000000000001', 'A-102')$$),
  'no error', 'an archived unit no longer holds its label');

-- tenancies
select matches(tst.err($$insert into public.tenancies (workspace_id, unit_id, tenant_id, start_date, agreed_rent_minor_units)
  values ('10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000001',
          '40000000-0000-0000-0000-000000000001', '2025-02-01', 1000)$$),
  '^23505: ', 'a second active tenancy on a unit is refused with 23505');
select matches(tst.err($$insert into public.tenancies (workspace_id, unit_id, tenant_id, start_date, agreed_rent_minor_units, state)
  values ('10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000001',
          '40000000-0000-0000-0000-000000000001', '2024-02-01', 1000, 'ended')$$),
  'no error', 'ended tenancies do not count against the active one');
select matches(tst.err($$update public.tenancies set due_day = 32 where id = '50000000-0000-0000-0000-000000000001'$$),
  '^23514: .*tenancies_due_day_range_chk', 'due day 32 fires tenancies_due_day_range_chk');
select matches(tst.err($$update public.tenancies set due_day = 0 where id = '50000000-0000-0000-0000-000000000001'$$),
  '^23514: .*tenancies_due_day_range_chk', 'due day 0 fires tenancies_due_day_range_chk');
select is(tst.err($$update public.tenancies set due_day = 31 where id = '50000000-0000-0000-0000-000000000001'$$),
  'no error', 'due day 31 is accepted');
select matches(tst.err($$update public.tenancies set end_date = '2025-01-04', state = 'ended'
  where id = '50000000-0000-0000-0000-000000000001'$$),
  '^23514: .*tenancies_end_after_start_chk', 'an end date before the start date is refused with 23514');
select doesnt_match(tst.err($$update public.tenancies set end_date = '2025-01-04' where id = '50000000-0000-0000-0000-000000000001'$$),
  'due_day', 'the end-date check does not carry the due-day name');
select matches(tst.err($$update public.tenancies set updated_at = '2000-01-01' where id = '50000000-0000-0000-0000-000000000001'
  returning updated_at$$), 'no error', 'updates run');
select ok((select updated_at > now() - interval '1 minute' from public.tenancies where id = '50000000-0000-0000-0000-000000000001'),
   'updated_at is set by the trigger on every update');

-- late-fee rules
insert into public.late_fee_rules (workspace_id, tenancy_id, fee_type, fee_value, grace_period_days)
values ('10000000-0000-0000-0000-000000000001', '50000000-0000-0000-0000-000000000001', 'flat', 50000, 5);
select matches(tst.err($$insert into public.late_fee_rules (workspace_id, tenancy_id, fee_type, fee_value)
  values ('10000000-0000-0000-0000-000000000001', '50000000-0000-0000-0000-000000000001', 'flat', 100)$$),
  '^23505: ', 'a second late-fee rule for a tenancy is refused with 23505');
select matches(tst.err($$update public.late_fee_rules set grace_period_days = 91$$),
  '^23514: .*grace_period_days', 'a grace period above 90 names grace_period_days');
select matches(tst.err($$update public.late_fee_rules set fee_value = 0$$),
  '^23514: .*fee_value', 'a fee value of 0 names fee_value');
select matches(tst.err($$update public.late_fee_rules set cap_minor_units = 0$$),
  '^23514: .*cap_minor_units', 'a cap of 0 names cap_minor_units');
select doesnt_match(tst.err($$update public.late_fee_rules set cap_minor_units = 0$$),
  'grace_period_days|fee_value', 'the cap check names neither grace_period_days nor fee_value');

-- utility configurations
select matches(tst.err($$insert into public.utility_configs (workspace_id, unit_id, utility_type, billing_mode)
  values ('10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000001', 'electricity', 'metered')$$),
  '^23514: .*utility_configs_billing_mode_chk', 'a metered configuration without a rate fires utility_configs_billing_mode_chk');
select matches(tst.err($$insert into public.utility_configs (workspace_id, unit_id, utility_type, billing_mode, default_rate_minor_units)
  values ('10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000001', 'water', 'fixed', 100)$$),
  '^23514: .*utility_configs_billing_mode_chk', 'a fixed configuration without a fixed charge fires utility_configs_billing_mode_chk');
select matches(tst.err($$insert into public.utility_configs (workspace_id, unit_id, utility_type, billing_mode, default_rate_minor_units)
  values ('10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000001', 'electricity', 'metered', -1)$$),
  '^23514: .*non_negative', 'a negative rate names non_negative');
select matches(tst.err($$insert into public.utility_configs (workspace_id, unit_id, utility_type, billing_mode,
  default_rate_minor_units, default_fixed_charge_minor_units)
  values ('10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000001', 'electricity', 'metered', 850, -500)$$),
  '^23514: .*non_negative', 'a negative additional fixed charge names non_negative');
insert into public.utility_configs (workspace_id, unit_id, utility_type, billing_mode, default_rate_minor_units, meter_number)
values ('10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000001', 'electricity', 'metered', 850, 'M-1');
select matches(tst.err($$insert into public.utility_configs (workspace_id, unit_id, utility_type, billing_mode, default_rate_minor_units)
  values ('10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000001', 'electricity', 'metered', 900)$$),
  '^23505: ', 'a second active configuration for a unit and utility is refused with 23505');

-- utility bills
create function tst.bill(prev text, cur text, rate text, fixed text, total text, mode text default 'metered',
                         pstart text default '2025-03-01', pend text default '2025-03-31') returns text
language sql as $$
  select tst.err(format($f$insert into public.utility_charges (workspace_id, unit_id, tenancy_id, utility_type, billing_mode,
      period_start, period_end, previous_reading, current_reading, rate_minor_units, fixed_charge_minor_units,
      total_amount_minor_units)
    values ('10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000001',
            '50000000-0000-0000-0000-000000000001', 'electricity', %L, %L, %L, %s, %s, %s, %s, %s)$f$,
    mode, pstart, pend, prev, cur, rate, fixed, total))
$$;
select matches(tst.bill('100', '90', '850', 'null', '-8500'), '^23514: .*utility_charges_reading_order_chk',
  'a current reading below the previous fires utility_charges_reading_order_chk');
select matches(tst.bill('-1', '5', '850', 'null', '5100'), '^23514: .*reading_non_negative',
  'a negative reading names reading_non_negative');
select matches(tst.bill('1', '5', '-850', 'null', '-3400'), '^23514: .*rate_non_negative',
  'a negative rate names rate_non_negative');
select matches(tst.bill('1', '5', '850', '-100', '3300'), '^23514: .*fixed_charge_non_negative',
  'a negative fixed charge names fixed_charge_non_negative');
select matches(tst.bill('1', '5', '850', 'null', '3400', 'metered', '2025-03-31', '2025-03-01'),
  '^23514: .*utility_charges_period_chk', 'a period ending before it starts fires utility_charges_period_chk');
select matches(tst.bill('null', '5', '850', 'null', '0'), '^23514: .*utility_charges_billing_mode_chk',
  'a metered bill without its previous reading fires utility_charges_billing_mode_chk');
select matches(tst.bill('1', '5', 'null', '500', '500', 'fixed'), '^23514: .*utility_charges_billing_mode_chk',
  'a fixed bill with readings fires utility_charges_billing_mode_chk');
select matches(tst.bill('1200.5', '1350', '850', 'null', '127076'), '^23514: .*utility_charges_total_matches_inputs_chk',
  'a total that does not match the inputs fires utility_charges_total_matches_inputs_chk');
select is(tst.bill('1000', '1123.456', '850', 'null', '104938'), 'no error',
  'a metered total rounds the half paisa away from zero (104,937.6 gives 104,938)');
select is(tst.bill('null', 'null', 'null', '50000', '50000', 'fixed', '2025-04-01', '2025-04-30'), 'no error',
  'a fixed bill whose total is its fixed charge is accepted');
select matches(tst.bill('null', 'null', 'null', '50000', '50000', 'fixed', '2025-04-01', '2025-04-30'), '^23505: ',
  'a second bill of the unit and utility for the same period is refused with 23505');
select matches(tst.err($$insert into public.utility_charges (workspace_id, unit_id, tenancy_id, utility_type, billing_mode,
    period_start, period_end, fixed_charge_minor_units, total_amount_minor_units)
  values ('10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000002',
          '50000000-0000-0000-0000-000000000001', 'water', 'fixed', '2025-05-01', '2025-05-31', 100, 100)$$),
  '^23503: ', 'a bill whose tenancy is not a tenancy of its unit is refused with 23503');

-- security deposits
select matches(tst.err($$insert into public.security_deposits (workspace_id, unit_id, tenancy_id, agreed_amount_minor_units)
  values ('10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000002',
          '50000000-0000-0000-0000-000000000001', 100)$$),
  '^23503: ', 'a deposit whose unit is not its tenancy''s unit is refused with 23503');
insert into public.security_deposits (id, workspace_id, unit_id, tenancy_id, agreed_amount_minor_units)
values ('60000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001',
        '30000000-0000-0000-0000-000000000001', '50000000-0000-0000-0000-000000000001', 0);
select is((select state from public.security_deposits where id = '60000000-0000-0000-0000-000000000001'), 'active',
   'a new deposit is active and may agree on 0');
select matches(tst.err($$insert into public.security_deposits (workspace_id, unit_id, tenancy_id, agreed_amount_minor_units)
  values ('10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000001',
          '50000000-0000-0000-0000-000000000001', 100)$$),
  '^23505: ', 'a second deposit for a tenancy is refused with 23505');
select matches(tst.err($$insert into public.security_deposit_transactions (workspace_id, security_deposit_id, transaction_type,
    amount_minor_units, transaction_date, reason)
  values ('10000000-0000-0000-0000-000000000001', '60000000-0000-0000-0000-000000000001', 'deduction', 100, '2025-03-01', '  ')$$),
  '^23514: .*deduction_reason_chk', 'a deduction without a reason fires the deduction reason check');

-- tenant credit transactions
insert into public.tenant_credits (id, workspace_id, tenancy_id)
values ('70000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', '50000000-0000-0000-0000-000000000001');
select matches(tst.err($$insert into public.tenant_credit_transactions (workspace_id, tenant_credit_id, transaction_type,
    amount_minor_units, transaction_date)
  values ('10000000-0000-0000-0000-000000000001', '70000000-0000-0000-0000-000000000001', 'refunded', 0, '2025-03-01')$$),
  '^23514: ', 'a credit transaction of 0 paise is refused with 23514');

select * from finish();
rollback;

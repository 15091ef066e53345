-- Dates and moments the client writes lie between 1900-01-01 and 2200-12-31; the generators of due
-- charges stay bounded even over rows stored before that rule.
begin;
select plan(30);

\ir support/common.sql

create or replace function public.business_today() returns date language sql stable as $$ select date '2025-03-15' $$;

insert into auth.users (id, email, encrypted_password) values ('00000000-0000-0000-0000-00000000000a', 'asha@example.com', 'x');
insert into public.workspaces (id, name) values ('10000000-0000-0000-0000-000000000001', 'Date Rentals');
insert into public.workspace_members (workspace_id, profile_id, role)
values ('10000000-0000-0000-0000-000000000001', '00000000-0000-0000-0000-00000000000a', 'owner');
insert into public.properties (id, workspace_id, name)
values ('20000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', 'Lake View');
insert into public.units (id, workspace_id, property_id, label)
select ('30000000-0000-0000-0000-00000000000' || n)::uuid, '10000000-0000-0000-0000-000000000001',
       '20000000-0000-0000-0000-000000000001', 'U' || n
from generate_series(1, 4) n;
insert into public.tenants (id, workspace_id, full_name)
values ('40000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', 'Asha');
insert into public.tenancies (id, workspace_id, unit_id, tenant_id, start_date, agreed_rent_minor_units) values
  ('50000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000001',
   '40000000-0000-0000-0000-000000000001', '2025-01-01', 1000000);
insert into public.security_deposits (id, workspace_id, unit_id, tenancy_id) values
  ('60000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000001',
   '50000000-0000-0000-0000-000000000001');
insert into public.tenant_credits (id, workspace_id, tenancy_id) values
  ('70000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', '50000000-0000-0000-0000-000000000001');
insert into public.tenant_credit_transactions (workspace_id, tenant_credit_id, transaction_type, amount_minor_units, transaction_date)
values ('10000000-0000-0000-0000-000000000001', '70000000-0000-0000-0000-000000000001', 'issued', 1000, '2025-01-01');

-- The statement with :d replaced by the date literal, run as the member.
create function tst.with_date(stmt text, d text) returns text language sql as $$
  select tst.err(replace(stmt, ':d', quote_literal(d)))
$$;

-- ---------------------------------------------------------------- the catalog
-- Every date and time column the client may write, through the data interface (the tables it may
-- insert into or update) or through a server function, has its range, checked for every stored row.
select is(array(
  select c.table_name || '.' || c.column_name
  from information_schema.columns c
  where c.table_schema = 'public'
    and exists (select 1 from information_schema.columns w
                where w.table_schema = 'public' and w.table_name = c.table_name and w.column_name = 'workspace_id')
    and c.data_type in ('date', 'timestamp without time zone', 'timestamp with time zone')
    and (exists (select 1 from information_schema.column_privileges p
                 where p.grantee = 'authenticated' and p.privilege_type in ('INSERT', 'UPDATE')
                   and p.table_schema = 'public' and p.table_name = c.table_name and p.column_name = c.column_name)
         or c.table_name || '.' || c.column_name in ('rent_charges.due_date', 'other_charges.charge_date',
           'payments.paid_at', 'utility_charges.period_start', 'utility_charges.period_end',
           'tenancy_settlements.move_out_date', 'tenant_credit_transactions.transaction_date'))
    and not exists (select 1 from pg_constraint k
                    where k.conrelid = ('public.' || c.table_name)::regclass and k.convalidated
                      and k.conname = c.table_name || '_' || c.column_name || '_range_chk')
  order by 1), '{}'::text[], 'every date and moment the client writes has its range, checked for every stored row');
select is((select count(*)::int from pg_constraint where connamespace = 'public'::regnamespace
           and conname like '%\_range\_chk' and conname <> 'tenancies_due_day_range_chk'), 34,
  'and the ranges are there to be checked');

-- ---------------------------------------------------------------- the edges of the range
create function tst.start_tenancy(d text) returns text language sql as $f$
  select tst.with_date($$insert into public.tenancies (workspace_id, unit_id, tenant_id, start_date, agreed_rent_minor_units,
      state) values ('10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000002',
      '40000000-0000-0000-0000-000000000001', :d, 1000, 'ended')$$, d)
$f$;
set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000a');
select matches(tst.start_tenancy('-infinity'), '^23514: .*tenancies_start_date_range_chk', 'a start date of -infinity is refused');
select matches(tst.start_tenancy('infinity'), '^23514: .*tenancies_start_date_range_chk', 'a start date of infinity is refused');
select matches(tst.start_tenancy('1899-12-31'), '^23514: .*tenancies_start_date_range_chk', 'a start date just before the range is refused');
select matches(tst.start_tenancy('2201-01-01'), '^23514: .*tenancies_start_date_range_chk', 'a start date just after the range is refused');
select is(tst.start_tenancy('1900-01-01'), 'no error', 'the first day of the range is a start date');
select is(tst.start_tenancy('2200-12-31'), 'no error', 'the last day of the range is a start date');

-- ---------------------------------------------------------------- every column, one value beyond the range
select matches(tst.with_date($$update public.tenancies set end_date = :d where id = '50000000-0000-0000-0000-000000000001'$$,
  'infinity'), '^23514: .*tenancies_end_date_range_chk', 'tenancy end date');
select matches(tst.with_date($$update public.tenancies set planned_move_out_date = :d
  where id = '50000000-0000-0000-0000-000000000001'$$, '2201-01-01'), '^23514: .*tenancies_planned_move_out_date_range_chk',
  'planned move-out date');
select matches(tst.with_date($$update public.properties set archived_at = :d where id = '20000000-0000-0000-0000-000000000001'$$,
  'infinity'), '^23514: .*properties_archived_at_range_chk', 'property archived at');
select matches(tst.with_date($$update public.units set archived_at = :d where id = '30000000-0000-0000-0000-000000000004'$$,
  '-infinity'), '^23514: .*units_archived_at_range_chk', 'unit archived at');
select matches(tst.with_date($$update public.tenants set archived_at = :d where id = '40000000-0000-0000-0000-000000000001'$$,
  '1899-12-31 23:59:59.999+00'), '^23514: .*tenants_archived_at_range_chk', 'tenant archived at');
select is(tst.with_date($$update public.tenants set archived_at = :d where id = '40000000-0000-0000-0000-000000000001'$$,
  '2200-12-31 23:59:59.999+00'), 'no error', 'the last moment of the range is a time');
select matches(tst.with_date($$insert into public.utility_configs (workspace_id, unit_id, utility_type, billing_mode,
    default_fixed_charge_minor_units, auto_bill_start_date) values ('10000000-0000-0000-0000-000000000001',
    '30000000-0000-0000-0000-000000000003', 'water', 'fixed', 100, :d)$$, '-infinity'),
  '^23514: .*utility_configs_auto_bill_start_date_range_chk', 'automatic billing start');
select matches(tst.with_date($$insert into public.security_deposit_transactions (workspace_id, security_deposit_id,
    transaction_type, amount_minor_units, transaction_date) values ('10000000-0000-0000-0000-000000000001',
    '60000000-0000-0000-0000-000000000001', 'received', 100, :d)$$, 'infinity'),
  '^23514: .*security_deposit_transactions_transaction_date_range_chk', 'deposit transaction date');
select matches(tst.with_date($$select public.create_rent_charge('10000000-0000-0000-0000-000000000001',
    '50000000-0000-0000-0000-000000000001', :d, 100)$$, 'infinity'), '^23514: .*rent_charges_due_date_range_chk',
  'rent due date');
select matches(tst.with_date($$select public.create_other_charge('10000000-0000-0000-0000-000000000001',
    '50000000-0000-0000-0000-000000000001', 'Key', 100, :d)$$, '-infinity'), '^23514: .*other_charges_charge_date_range_chk',
  'other charge date');
select matches(tst.with_date($$select public.record_payment_with_allocations('10000000-0000-0000-0000-000000000001',
    '50000000-0000-0000-0000-000000000001', 100, 'cash', :d, null, '[]')$$, 'infinity'),
  '^23514: .*payments_paid_at_range_chk', 'payment time');
select matches(tst.with_date($$select public.create_utility_charge('10000000-0000-0000-0000-000000000001',
    '30000000-0000-0000-0000-000000000001', null, 'water', 'fixed', :d, '2025-02-28', null, null, null, 500, 500)$$, '-infinity'),
  '^23514: .*utility_charges_period_start_range_chk', 'bill period start');
select matches(tst.with_date($$select public.create_utility_charge('10000000-0000-0000-0000-000000000001',
    '30000000-0000-0000-0000-000000000001', null, 'water', 'fixed', '2025-02-01', :d, null, null, null, 500, 500)$$, 'infinity'),
  '^23514: .*utility_charges_period_end_range_chk', 'bill period end');
select matches(tst.with_date($$select public.refund_tenant_credit('10000000-0000-0000-0000-000000000001',
    '70000000-0000-0000-0000-000000000001', 100, :d, null)$$, '-infinity'),
  '^23514: .*tenant_credit_transactions_transaction_date_range_chk', 'credit refund date');
reset role;
select matches(tst.with_date($$insert into public.tenancy_settlements (workspace_id, tenancy_id, move_out_date, settled_by)
  values ('10000000-0000-0000-0000-000000000001', '50000000-0000-0000-0000-000000000001', :d, gen_random_uuid())$$, '-infinity'),
  '^23514: .*tenancy_settlements_move_out_date_range_chk', 'settlement move-out date');

-- ---------------------------------------------------------------- rows stored before the rule
-- As on a project whose rows predate the constraints: an active tenancy that started at -infinity
-- (with a late-fee rule, a rent charge due at -infinity and a fixed utility billed from -infinity).
alter table public.tenancies drop constraint tenancies_start_date_range_chk;
alter table public.rent_charges drop constraint rent_charges_due_date_range_chk;
alter table public.utility_configs drop constraint utility_configs_auto_bill_start_date_range_chk;
insert into public.tenancies (id, workspace_id, unit_id, tenant_id, start_date, agreed_rent_minor_units) values
  ('50000000-0000-0000-0000-000000000004', '10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000004',
   '40000000-0000-0000-0000-000000000001', '-infinity', 1000000);
insert into public.late_fee_rules (workspace_id, tenancy_id, fee_type, fee_value)
values ('10000000-0000-0000-0000-000000000001', '50000000-0000-0000-0000-000000000004', 'daily_interest', 10);
insert into public.charges (id, workspace_id, tenancy_id, charge_type, amount_minor_units)
values ('80000000-0000-0000-0000-000000000004', '10000000-0000-0000-0000-000000000001', '50000000-0000-0000-0000-000000000004',
        'rent', 1000000);
insert into public.rent_charges (workspace_id, tenancy_id, charge_id, due_date, amount_minor_units)
values ('10000000-0000-0000-0000-000000000001', '50000000-0000-0000-0000-000000000004', '80000000-0000-0000-0000-000000000004',
        '-infinity', 1000000);
insert into public.utility_configs (workspace_id, unit_id, utility_type, billing_mode, default_fixed_charge_minor_units,
                                    auto_bill_start_date)
values ('10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000004', 'water', 'fixed', 100, '-infinity');

set local statement_timeout = '10s';
set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000a');
create temp table rent_run on commit drop as
  select * from public.generate_due_rent_charges('10000000-0000-0000-0000-000000000001');
select is((select charges_created from rent_run where tenancy_id = '50000000-0000-0000-0000-000000000004'), 0,
  'rent generation passes over a tenancy that started at -infinity, at once');
select is((select charges_created from rent_run where tenancy_id = '50000000-0000-0000-0000-000000000001'), 3,
  'and books the other tenancies'' due rent');
select is(tst.err($$select * from public.generate_late_fees('10000000-0000-0000-0000-000000000001')$$), 'no error',
  'late-fee generation passes over a rent charge due at -infinity');
reset role;
select is((select count(*)::int from public.late_fee_charges where tenancy_id = '50000000-0000-0000-0000-000000000004'), 0,
  'and charges no fee for it');
set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000a');
select is(tst.err($$select * from public.generate_due_utility_charges('10000000-0000-0000-0000-000000000001')$$), 'no error',
  'utility generation passes over a configuration billed from -infinity, at once');
reset role;
select is((select count(*)::int from public.utility_charges where unit_id = '30000000-0000-0000-0000-000000000004'), 0,
  'and bills nothing for it');
reset statement_timeout;

-- A tenancy that starts at the first day of the range is generated in full, and generation ends.
update public.tenancies set start_date = '1900-01-01' where id = '50000000-0000-0000-0000-000000000004';
set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000a');
select is((select charges_created from public.generate_due_rent_charges('10000000-0000-0000-0000-000000000001')
           where tenancy_id = '50000000-0000-0000-0000-000000000004'), 1503,
  'a tenancy started on 1900-01-01 gets one charge per month to today');
reset role;

select * from finish();
rollback;

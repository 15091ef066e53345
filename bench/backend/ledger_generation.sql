-- Benchmark of due-rent and late-fee generation: a workspace of 500 active tenancies with two years
-- of rent. Run by run_ledger_generation.sh on a throw-away database (it fixes the business day).
\set ON_ERROR_STOP 1
\pset footer off

create or replace function public.business_today() returns date language sql stable
as $$ select coalesce(nullif(current_setting('bench.today', true), ''), '2025-03-15')::date $$;

insert into auth.users (id, email, encrypted_password) values ('00000000-0000-0000-0000-0000000000be', 'bench@example.com', 'x');
insert into public.workspaces (id, name) values ('b0000000-0000-0000-0000-000000000001', 'Bench Rentals');
insert into public.workspace_members (workspace_id, profile_id, role)
values ('b0000000-0000-0000-0000-000000000001', '00000000-0000-0000-0000-0000000000be', 'owner');
insert into public.properties (id, workspace_id, name)
select ('b1000000-0000-0000-0000-' || lpad(n::text, 12, '0'))::uuid, 'b0000000-0000-0000-0000-000000000001', 'Block ' || n
from generate_series(1, 20) n;
insert into public.units (id, workspace_id, property_id, label, monthly_rent_minor_units)
select ('b2000000-0000-0000-0000-' || lpad(n::text, 12, '0'))::uuid, 'b0000000-0000-0000-0000-000000000001',
       ('b1000000-0000-0000-0000-' || lpad((1 + n % 20)::text, 12, '0'))::uuid, 'U-' || n, 1000000 + n * 100
from generate_series(1, 500) n;
insert into public.tenants (id, workspace_id, full_name)
select ('b3000000-0000-0000-0000-' || lpad(n::text, 12, '0'))::uuid, 'b0000000-0000-0000-0000-000000000001', 'Tenant ' || n
from generate_series(1, 500) n;
insert into public.tenancies (id, workspace_id, unit_id, tenant_id, start_date, agreed_rent_minor_units, due_day, state)
select ('b4000000-0000-0000-0000-' || lpad(n::text, 12, '0'))::uuid, 'b0000000-0000-0000-0000-000000000001',
       ('b2000000-0000-0000-0000-' || lpad(n::text, 12, '0'))::uuid, ('b3000000-0000-0000-0000-' || lpad(n::text, 12, '0'))::uuid,
       date '2023-03-01' + (n % 28), 1000000 + n * 100, case when n % 3 = 0 then 1 + n % 31 end, 'active'
from generate_series(1, 500) n;
insert into public.late_fee_rules (workspace_id, tenancy_id, fee_type, fee_value, grace_period_days, cap_minor_units)
select 'b0000000-0000-0000-0000-000000000001', id,
       (array['flat', 'percentage', 'daily_interest'])[1 + n % 3], (array[50000, 250, 10])[1 + n % 3], n % 10,
       case when n % 2 = 0 then 200000 end
from (select id, row_number() over (order by id) as n from public.tenancies) t;
analyze;

set role authenticated;
select set_config('request.jwt.claims', '{"sub":"00000000-0000-0000-0000-0000000000be","role":"authenticated"}', false) \gset

create function pg_temp.timed(label text, stmt text) returns text language plpgsql as $$
declare
  started timestamptz := clock_timestamp();
  created bigint;
  writes_before bigint := (select sum(n_tup_ins + n_tup_upd + n_tup_del) from pg_stat_xact_user_tables where schemaname = 'public');
  writes bigint;
begin
  execute stmt into created;
  writes := (select sum(n_tup_ins + n_tup_upd + n_tup_del) from pg_stat_xact_user_tables where schemaname = 'public') - writes_before;
  return format('%-58s %9s ms  created %6s  rows written %6s', label,
                to_char(extract(epoch from clock_timestamp() - started) * 1000, 'FM999990.0'), created, writes);
end
$$;

\echo 'today 2025-03-15, 500 active tenancies started March 2023, no charges yet'
select pg_temp.timed('generate_due_rent_charges, first run (two years of rent)',
  $$select sum(charges_created) from public.generate_due_rent_charges('b0000000-0000-0000-0000-000000000001')$$) as result;
select pg_temp.timed('generate_due_rent_charges, repeat run',
  $$select sum(charges_created) from public.generate_due_rent_charges('b0000000-0000-0000-0000-000000000001')$$) as result;

-- History: everything due before this year was paid in full.
reset role;
insert into public.payments (id, workspace_id, tenancy_id, amount_minor_units, method, paid_at)
select r.id, r.workspace_id, r.tenancy_id, r.amount_minor_units, 'bank', r.due_date::timestamp
from public.rent_charges r where r.due_date < '2025-01-01';
insert into public.payment_allocations (workspace_id, payment_id, rent_charge_id, amount_minor_units)
select r.workspace_id, r.id, r.id, r.amount_minor_units from public.rent_charges r where r.due_date < '2025-01-01';
update public.rent_charges set status = 'paid' where due_date < '2025-01-01';
analyze;
set role authenticated;

select pg_temp.timed('generate_late_fees, first run',
  $$select sum(fees_created) from public.generate_late_fees('b0000000-0000-0000-0000-000000000001')$$) as result;
select pg_temp.timed('generate_late_fees, repeat run',
  $$select sum(fees_created) from public.generate_late_fees('b0000000-0000-0000-0000-000000000001')$$) as result;
select pg_temp.timed('both, repeat run (a visit of the rent overview)',
  $$select (select sum(charges_created) from public.generate_due_rent_charges('b0000000-0000-0000-0000-000000000001'))
         + (select sum(fees_created) from public.generate_late_fees('b0000000-0000-0000-0000-000000000001'))$$) as result;

\echo 'a month later: today 2025-04-15'
select set_config('bench.today', '2025-04-15', false) \gset
select pg_temp.timed('generate_due_rent_charges, new month',
  $$select sum(charges_created) from public.generate_due_rent_charges('b0000000-0000-0000-0000-000000000001')$$) as result;
select pg_temp.timed('generate_late_fees, new month (daily interest grows)',
  $$select sum(fees_created) from public.generate_late_fees('b0000000-0000-0000-0000-000000000001')$$) as result;
select pg_temp.timed('both, repeat run',
  $$select (select sum(charges_created) from public.generate_due_rent_charges('b0000000-0000-0000-0000-000000000001'))
         + (select sum(fees_created) from public.generate_late_fees('b0000000-0000-0000-0000-000000000001'))$$) as result;

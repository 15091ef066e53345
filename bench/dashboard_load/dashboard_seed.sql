-- A workspace of :tenancies tenants in as many units (properties of 10 units), each with an active
-- tenancy from December 2024 and 25 monthly rent charges, each charge with its ledger row.
-- The first 24 months are paid in full; the last (December 2026) is half paid for every second
-- tenancy and unpaid for the rest. One payment with one allocation per paid or part-paid charge.
-- Ids are derived from the row numbers so that the inserts can refer to each other. Variables: ws, tenancies.
\set ON_ERROR_STOP 1
begin;
insert into public.properties (id, workspace_id, name, location)
select md5('property-' || p)::uuid, :'ws', 'Block ' || p, 'Street ' || p
from generate_series(1, (:tenancies + 9) / 10) p;
insert into public.units (id, workspace_id, property_id, label, monthly_rent_minor_units)
select md5('unit-' || n)::uuid, :'ws', md5('property-' || (1 + (n - 1) / 10))::uuid, 'U-' || n, 1000000 + n * 100
from generate_series(1, :tenancies) n;
insert into public.tenants (id, workspace_id, full_name, phone)
select md5('tenant-' || n)::uuid, :'ws', 'Tenant ' || n, '98' || lpad(n::text, 8, '0')
from generate_series(1, :tenancies) n;
insert into public.tenancies (id, workspace_id, unit_id, tenant_id, start_date, agreed_rent_minor_units, state)
select md5('tenancy-' || n)::uuid, :'ws', md5('unit-' || n)::uuid, md5('tenant-' || n)::uuid,
       date '2024-12-01', 1000000 + n * 100, 'active'
from generate_series(1, :tenancies) n;
insert into public.charges (id, workspace_id, tenancy_id, charge_type, amount_minor_units)
select md5('charge-' || n || '-' || m)::uuid, :'ws', md5('tenancy-' || n)::uuid, 'rent', 1000000 + n * 100
from generate_series(1, :tenancies) n, generate_series(0, 24) m;
insert into public.rent_charges (id, workspace_id, tenancy_id, charge_id, due_date, amount_minor_units, status)
select md5('rent-' || n || '-' || m)::uuid, :'ws', md5('tenancy-' || n)::uuid, md5('charge-' || n || '-' || m)::uuid,
       (date '2024-12-01' + make_interval(months => m))::date, 1000000 + n * 100,
       case when m < 24 then 'paid' when n % 2 = 0 then 'partial' else 'pending' end
from generate_series(1, :tenancies) n, generate_series(0, 24) m;
insert into public.payments (id, workspace_id, tenancy_id, amount_minor_units, method, paid_at)
select md5('payment-' || n || '-' || m)::uuid, :'ws', md5('tenancy-' || n)::uuid,
       case when m < 24 then 1000000 + n * 100 else 500000 end,
       (array['upi', 'bank', 'cash'])[1 + (n + m) % 3],
       date '2024-12-03' + make_interval(months => m) + time '10:30'
from generate_series(1, :tenancies) n, generate_series(0, 24) m
where m < 24 or n % 2 = 0;
insert into public.payment_allocations (workspace_id, payment_id, rent_charge_id, amount_minor_units)
select :'ws', md5('payment-' || n || '-' || m)::uuid, md5('rent-' || n || '-' || m)::uuid,
       case when m < 24 then 1000000 + n * 100 else 500000 end
from generate_series(1, :tenancies) n, generate_series(0, 24) m
where m < 24 or n % 2 = 0;
commit;
analyze;

-- The rent generation's first question, whether any rent cycle is due and not charged, has the answer
-- the list of those cycles gives, whatever a tenancy's dates, due day and rent charges, and on any day.
begin;
select plan(4);

\ir support/common.sql

-- One workspace for each tenancy, so that each answer is that tenancy's own: every start date with
-- every due day, end date and set of rent charges below.
create table tst.scenario (ws uuid primary key, tenancy uuid, label text);

create function tst.add_scenario(n integer, start_date date, due_day integer, end_date date, charges text)
returns void language plpgsql as $$
declare
  ws uuid := gen_random_uuid();
  unit uuid := gen_random_uuid();
  tenant uuid := gen_random_uuid();
  tenancy uuid := gen_random_uuid();
  anchor integer := coalesce(due_day, extract(day from start_date)::int);
  month date;
  k integer := 0;
begin
  insert into public.workspaces (id, name) values (ws, 'Scenario ' || n);
  insert into public.properties (id, workspace_id, name) values (gen_random_uuid(), ws, 'P');
  insert into public.units (id, workspace_id, property_id, label)
  select unit, ws, id, 'U' from public.properties where workspace_id = ws;
  insert into public.tenants (id, workspace_id, full_name) values (tenant, ws, 'T');
  insert into public.tenancies (id, workspace_id, unit_id, tenant_id, start_date, end_date, agreed_rent_minor_units, due_day)
  values (tenancy, ws, unit, tenant, start_date, end_date, 3100000, due_day);
  insert into tst.scenario values (ws, tenancy, start_date || ' due ' || coalesce(due_day::text, '-') || ' end '
                                               || coalesce(end_date::text, '-') || ' ' || charges);
  -- Charges for the months from a month before the start to April 2025, by the pattern named.
  for month in select m::date from generate_series(date_trunc('month', start_date) - interval '1 month',
                                                   date '2025-04-01', interval '1 month') m loop
    k := k + 1;
    if charges = 'every cycle' and month >= date_trunc('month', start_date)
       or charges = 'a gap' and month >= date_trunc('month', start_date) and k <> 3
       or charges = 'by hand' and month >= date_trunc('month', start_date)
       or charges = 'twice in a month' and month >= date_trunc('month', start_date) and k <> 4
       or charges = 'outside the run' and (month < date_trunc('month', start_date) or month >= date '2025-04-01') then
      insert into public.rent_charges (workspace_id, tenancy_id, due_date, amount_minor_units)
      values (ws, tenancy, case when charges = 'by hand' then month + 9 else public.rent_cycle_due_date(month, anchor) end,
              3100000);
      if charges = 'twice in a month' then
        insert into public.rent_charges (workspace_id, tenancy_id, due_date, amount_minor_units)
        values (ws, tenancy, month, 100);
      end if;
    end if;
  end loop;
  if charges = 'first part-period only' then
    insert into public.rent_charges (workspace_id, tenancy_id, due_date, amount_minor_units, is_first_part_period)
    values (ws, tenancy, start_date, 100000, true);
  end if;
end
$$;

select tst.add_scenario(row_number() over ()::int, s, d, e, c)
from (values (date '2024-01-31'), ('2024-11-15'), ('2025-01-01'), ('2025-02-28'), ('2025-03-15'), ('2025-03-16'),
             ('2025-04-01')) starts(s)
cross join (values (null::integer), (1), (15), (29), (31)) days(d)
cross join lateral (values (null::date), (s), (date '2025-02-10'), (date '2025-03-31')) ends(e)
cross join (values ('none'), ('every cycle'), ('a gap'), ('by hand'), ('twice in a month'), ('outside the run'),
                   ('first part-period only')) patterns(c)
where e is null or e >= s;

create table tst.answer as
select sc.label, today,
       public.rent_cycles_missing(sc.ws, today) as quick,
       exists (select 1 from public.missing_rent_cycles(sc.ws, today)) as listed
from tst.scenario sc
cross join (values (date '2025-03-15'), ('2025-03-04'), ('2025-03-31'), ('2025-02-28'), ('2024-12-31'),
                   ('2026-01-15')) days(today);

select is((select string_agg(label || ' on ' || today || ': ' || quick || ' against ' || listed, '; ')
           from tst.answer where quick is distinct from listed),
          null, 'whether a cycle is missing is what the list of missing cycles says, for every tenancy and day');
select ok((select count(*) filter (where listed) > 500 and count(*) filter (where not listed) > 500 from tst.answer),
          'the cases hold many tenancies with a cycle missing and many without');

select is(public.rent_cycles_missing(gen_random_uuid(), date '2025-03-15'), false, 'a workspace without tenancies');

-- The generation books what the list holds, and then nothing is missing.
select tst.workspace_with_units('Check Rentals', 1);
insert into public.tenancies (id, workspace_id, unit_id, tenant_id, start_date, agreed_rent_minor_units, due_day)
values ('50000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001',
        '30000000-0000-0000-0000-000000000001', '40000000-0000-0000-0000-000000000001', '2025-01-05', 3100000, 5);
create or replace function public.business_today() returns date language sql stable as $$ select date '2025-03-15' $$;
set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000a');
select is((select sum(charges_created)::int
           from public.generate_due_rent_charges('10000000-0000-0000-0000-000000000001')), 3,
          'the generation books the cycles of January to March');

select * from finish();
rollback;

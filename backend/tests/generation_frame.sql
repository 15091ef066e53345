-- The frame every generator of due charges runs in: a tenancy whose booking fails books nothing and
-- is reported as failed, while the others are booked; the failure stays until the booking can be
-- made, and then the next run books it.
begin;
select plan(16);

\ir support/common.sql

create or replace function public.business_today() returns date language sql stable as $$ select date '2025-03-15' $$;

-- Tenancies 1 and 2, due on the 5th and the 10th since January, each with a late-fee rule and a
-- water bill that bills itself every month: three rent charges, three late fees and three bills due
-- for each.
select tst.workspace_with_units('Frame Rentals', 2);
insert into public.tenancies (id, workspace_id, unit_id, tenant_id, start_date, agreed_rent_minor_units) values
  ('50000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000001',
   '40000000-0000-0000-0000-000000000001', '2025-01-05', 1000000),
  ('50000000-0000-0000-0000-000000000002', '10000000-0000-0000-0000-000000000001', '30000000-0000-0000-0000-000000000002',
   '40000000-0000-0000-0000-000000000002', '2025-01-10', 1000000);
insert into public.late_fee_rules (workspace_id, tenancy_id, fee_type, fee_value, grace_period_days)
select workspace_id, id, 'flat', 50000, 0 from public.tenancies;
insert into public.utility_configs (workspace_id, unit_id, utility_type, billing_mode, default_fixed_charge_minor_units,
                                    auto_bill_start_date)
select workspace_id, unit_id, 'water', 'fixed', 30000, '2025-01-01' from public.tenancies;

-- Refuses to store tenancy 1's row whose column tg_argv[0] holds tg_argv[1], as a rule it breaks would.
create function tst.refuse_row() returns trigger language plpgsql as $$
begin
  if new.tenancy_id = '50000000-0000-0000-0000-000000000001' and to_jsonb(new) ->> tg_argv[0] = tg_argv[1] then
    raise exception 'item refused';
  end if;
  return new;
end
$$;

create function tst.refuse(booked regclass, col text, val text) returns void language plpgsql security definer as $$
begin
  execute format('create trigger refuse before insert on %s for each row execute function tst.refuse_row(%L, %L)',
                 booked, col, val);
end
$$;

create function tst.allow(booked regclass) returns void language plpgsql security definer as $$
begin
  execute format('drop trigger refuse on %s', booked);
end
$$;

-- A generator's rows, in order: the tenancy's last digit, succeeded, created and the error.
create function tst.run(generator regproc) returns text language plpgsql as $$
declare
  answer text;
begin
  execute format('select string_agg(concat_ws('' '', right(g.t::text, 1), g.s, g.n, g.e), '', '') from %s(%L) g(t, s, n, e)',
                 generator, '10000000-0000-0000-0000-000000000001') into answer;
  return answer;
end
$$;

-- Each tenancy's rows in `booked` and its charges of `kind` in the ledger.
create function tst.booked(booked regclass, kind text) returns text language plpgsql security definer as $$
declare
  answer text;
begin
  execute format('select string_agg(format(''%%s: %%s %%s'', right(t.id::text, 1),
                    (select count(*) from %s b where b.tenancy_id = t.id),
                    (select count(*) from public.charges c where c.tenancy_id = t.id and c.charge_type = %L)), '', '' order by t.id)
                  from public.tenancies t', booked, kind) into answer;
  return answer;
end
$$;

-- One generator, while tenancy 1's item whose `col` holds `val` cannot be booked, and after.
create function tst.one_tenancy_fails(generator regproc, booked regclass, kind text, col text, val text)
returns setof text language plpgsql as $$
begin
  perform tst.refuse(booked, col, val);
  return next is(tst.run(generator), '1 f 0 item refused, 2 t 3',
                 generator || ': the tenancy with a refused item fails with its cause, the other is booked');
  return next is(tst.booked(booked, kind), '1: 0 0, 2: 3 3',
                 generator || ': nothing of the failed tenancy is booked, all of the other''s is');
  return next is(tst.run(generator), '1 f 0 item refused, 2 t 0',
                 generator || ': the next run fails again and books nothing twice');
  perform tst.allow(booked);
  return next is(tst.run(generator), '1 t 3, 2 t 0', generator || ': once the item can be booked, the next run books it');
  return next is(tst.booked(booked, kind), '1: 3 3, 2: 3 3', generator || ': and every item of both is booked once');
end
$$;

set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000a');

select * from tst.one_tenancy_fails('public.generate_due_rent_charges', 'public.rent_charges', 'rent', 'due_date', '2025-03-05');
select * from tst.one_tenancy_fails('public.generate_late_fees', 'public.late_fee_charges', 'late_fee', 'source_rent_charge_id',
  (select id::text from public.rent_charges
   where tenancy_id = '50000000-0000-0000-0000-000000000001' and due_date = '2025-03-05'));
select * from tst.one_tenancy_fails('public.generate_due_utility_charges', 'public.utility_charges', 'utility', 'period_start',
  '2025-03-01');

reset role;
select is(array(select f || ' ' || r from unnest(array[
            'public.generate_per_tenancy(uuid, text, regproc, regproc, regproc, text[], regproc)',
            'public.rent_generation_tenancies(uuid)', 'public.late_fee_generation_tenancies(uuid)',
            'public.utility_generation_tenancies(uuid)', 'public.late_fees_due(uuid, date)',
            'public.utility_periods_missing(uuid, date)', 'public.generate_due_rent_charges(uuid)',
            'public.generate_late_fees(uuid)', 'public.generate_due_utility_charges(uuid)']) f
          cross join unnest(array['anon', 'authenticated']) r
          where has_function_privilege(r, f, 'execute')),
  array['public.generate_due_rent_charges(uuid) authenticated', 'public.generate_late_fees(uuid) authenticated',
        'public.generate_due_utility_charges(uuid) authenticated'],
  'a signed-in member calls the generators, nobody the frame or its parts');

select * from finish();
rollback;

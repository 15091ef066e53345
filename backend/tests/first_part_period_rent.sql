-- The rent generation bills a tenancy's first part-period, and neither the generation nor the
-- settlement takes that charge for a scheduled cycle.
begin;
select plan(15);

\ir support/common.sql

create or replace function public.business_today() returns date language sql stable as $$
  select coalesce(nullif(current_setting('tst.today', true), ''), '2025-03-15')::date
$$;
create function tst.charges(tenancy integer) returns text language sql as $$
  select string_agg(due_date || ' ' || amount_minor_units || case when is_first_part_period then ' first' else '' end, ', '
                    order by due_date)
  from public.rent_charges where tenancy_id = ('50000000-0000-0000-0000-00000000000' || tenancy)::uuid
$$;
create function tst.generate() returns integer language sql as $$
  select sum(charges_created)::int from public.generate_due_rent_charges('10000000-0000-0000-0000-000000000001')
$$;
create function tst.preview(tenancy integer, move_out date) returns text language sql as $$
  select current_cycle_due_date || '|' || current_cycle_already_charged || '|' || prorated_current_cycle_liability || '|'
         || other_rent_outstanding
  from public.preview_tenancy_settlement('10000000-0000-0000-0000-000000000001',
         ('50000000-0000-0000-0000-00000000000' || tenancy)::uuid, move_out)
$$;

select tst.workspace_with_units('First Rentals', 5);
-- Rent of 31,000 rupees. 1: from 16 January, due on the 5th; 2: from 3 March, due on the 20th;
-- 3: from 5 February, due on the 5th (its due day); 4: from 16 January, due on the 5th, February
-- charged by hand; 5: starts on 10 April.
insert into public.tenancies (id, workspace_id, unit_id, tenant_id, start_date, agreed_rent_minor_units, due_day)
select ('50000000-0000-0000-0000-00000000000' || n)::uuid, '10000000-0000-0000-0000-000000000001',
       ('30000000-0000-0000-0000-00000000000' || n)::uuid, ('40000000-0000-0000-0000-00000000000' || n)::uuid,
       s, 3100000, d
from (values (1, date '2025-01-16', 5), (2, '2025-03-03', 20), (3, '2025-02-05', 5), (4, '2025-01-16', 5),
             (5, '2025-04-10', 5)) v(n, s, d);

set local role authenticated;
select tst.sign_in('00000000-0000-0000-0000-00000000000a');
select count(*) from public.create_rent_charge('10000000-0000-0000-0000-000000000001', '50000000-0000-0000-0000-000000000004',
  '2025-02-05', 3100000);

select is(tst.generate(), 7, 'the first part-periods are billed with the scheduled cycles');
-- 16 January to 4 February: 20 of the 31 days from 5 January.
select is(tst.charges(1), '2025-01-16 2000000 first, 2025-02-05 3100000, 2025-03-05 3100000',
  'a tenancy starting between due dates is charged its first part-period, due on its start date');
-- 3 March to 19 March: 17 of the 28 days from 20 February, halves rounded away from zero.
select is(tst.charges(2), '2025-03-03 1882143 first', 'the part-period is billed once its start date has come');
select is(tst.charges(3), '2025-02-05 3100000, 2025-03-05 3100000', 'a tenancy starting on its due day is unchanged');
select is(tst.charges(4), '2025-02-05 3100000, 2025-03-05 3100000',
  'a tenancy whose rent was already charged is not billed for a part-period');
select is(tst.charges(5), null, 'a tenancy that has not started is not billed');
select is(tst.generate(), 0, 'a second run creates nothing');

-- Moving out within the first part-period: that period is the current cycle, prorated alike.
select is(tst.preview(2, '2025-03-10'), '2025-03-03|1882143|885714|0',
  'the part-period''s charge is the current cycle''s: 8 of the 28 days');
select is(tst.preview(1, '2025-03-10'), '2025-03-05|3100000|600000|5100000',
  'later, the part-period''s charge is older rent owed like any other');

-- On 25 March the cycle from 20 March has begun but is not charged yet.
select set_config('tst.today', '2025-03-25', true);
select is(tst.preview(2, '2025-03-22'), '2025-03-20|0|300000|1882143',
  'the part-period''s charge of the same month never stands in for the scheduled cycle');
select is(tst.generate(), 1, 'the month holding the part-period''s charge still gets its scheduled charge');
select is(tst.charges(2), '2025-03-03 1882143 first, 2025-03-20 3100000', 'both charges of March stand');
select is(tst.preview(2, '2025-03-22'), '2025-03-20|3100000|300000|1882143', 'the scheduled charge is the current cycle''s');

create temp table s2 on commit drop as select * from public.settle_tenancy_move_out('10000000-0000-0000-0000-000000000001',
  '50000000-0000-0000-0000-000000000002', '2025-03-10', '[]', '[]');
select is((select final_rent_minor_units || '|' || net_position_minor_units from s2), '885714|885714',
  'settling within the part-period owes its prorated part');
select is((select amount_minor_units - (select coalesce(sum(a.amount_minor_units), 0)::bigint from public.payment_allocations a
                                        where a.rent_charge_id = r.id)
           from public.rent_charges r where r.tenancy_id = '50000000-0000-0000-0000-000000000002' and r.due_date = '2025-03-20'),
  0::bigint, 'and the cycle after the move-out is cancelled');
reset role;

select * from finish();
rollback;

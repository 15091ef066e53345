-- Rules of the monthly rent cycle shared by the rent generation and the move-out settlement.
--
-- Cycles start on the scheduled due dates (public.rent_cycle_due_date). A tenancy that starts
-- between two of them has a first, shorter cycle from its start date to the day before its first
-- scheduled due date. Part of a cycle is charged by days: the rent times the days taken over the
-- days of the whole scheduled cycle the part lies in, halves rounded away from zero. The
-- settlement prorates its last cycle and the generation bills the first part-period this one way.

create or replace function public.prorated_rent(rent bigint, days integer, cycle_days integer) returns bigint
language sql immutable
as $$
  select round(rent::numeric * days / cycle_days)::bigint
$$;

-- The first scheduled due date on or after the start date.
create or replace function public.first_rent_cycle_due_date(start_date date, anchor_day integer) returns date
language sql immutable
as $$
  select case
           when public.rent_cycle_due_date(date_trunc('month', start_date::timestamp)::date, anchor_day) >= start_date
             then public.rent_cycle_due_date(date_trunc('month', start_date::timestamp)::date, anchor_day)
           else public.rent_cycle_due_date((date_trunc('month', start_date::timestamp) + interval '1 month')::date,
                                           anchor_day)
         end
$$;

-- The rent charge the generation books for a first part-period. It is never taken for the
-- scheduled cycle of its month: that month still gets its scheduled charge.
alter table public.rent_charges add column if not exists is_first_part_period boolean not null default false;

revoke all on function public.prorated_rent(bigint, integer, integer), public.first_rent_cycle_due_date(date, integer)
  from public, anon, authenticated;

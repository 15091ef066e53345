-- The three generators of due charges (rent, late fees, utility bills) share one frame, which lives
-- in public.generate_per_tenancy; each generator only names the functions that make it what it is.
-- They answer as before (006, and 035 for the rent): the same rows, errors, lock and privileges.

-- The tenancies that each generator answers for, one row each.
create or replace function public.rent_generation_tenancies(ws uuid) returns table (tenancy_id uuid)
language sql stable
as $$
  select t.id from public.tenancies t where t.workspace_id = ws and t.state = 'active'
$$;

create or replace function public.late_fee_generation_tenancies(ws uuid) returns table (tenancy_id uuid)
language sql stable
as $$
  select t.id
  from public.tenancies t
  join public.late_fee_rules lr on lr.tenancy_id = t.id
  where t.workspace_id = ws and t.state = 'active'
$$;

-- Those whose unit has a configuration that bills itself every month.
create or replace function public.utility_generation_tenancies(ws uuid) returns table (tenancy_id uuid)
language sql stable
as $$
  select t.id
  from public.tenancies t
  where t.workspace_id = ws and t.state = 'active'
    and exists (select 1 from public.utility_configs c
                where c.unit_id = t.unit_id and c.archived_at is null and c.billing_mode = 'fixed'
                  and c.auto_bill_start_date is not null and c.default_fixed_charge_minor_units is not null)
$$;

-- Whether anything is due and not booked, asked before the workspace is locked (the rent's own
-- question is public.rent_cycles_missing, 035).
create or replace function public.late_fees_due(ws uuid, today date) returns boolean
language sql stable
as $$ select exists (select 1 from public.late_fee_candidates(ws, today)) $$;

create or replace function public.utility_periods_missing(ws uuid, today date) returns boolean
language sql stable
as $$ select exists (select 1 from public.missing_utility_periods(ws, today)) $$;

-- A generator of due charges, named `generator`, for the workspace `ws` of the calling member:
--   reported(ws)            the tenancies it answers for;
--   due(ws, today)          whether anything is due and not booked;
--   candidates(ws, today)   what is due and not booked, each row naming its tenancy_id, booked in the
--                           order of the columns named by item_order;
--   booker(ws, items)       books such rows, given as a JSON array, and returns (tenancy_id, created).
-- The generators run on every visit of the rent overview. When nothing is due they only read;
-- otherwise they serialise on the workspace (a lock named after the generator and the workspace),
-- look again and book what is still missing through public.book_per_tenancy, so that a tenancy whose
-- booking fails books nothing and is reported alone.
-- One row per reported tenancy, the oldest first: whether its booking succeeded, how many it created
-- and why it failed.
create or replace function public.generate_per_tenancy(ws uuid, generator text, reported regproc, due regproc,
                                                       candidates regproc, item_order text[], booker regproc)
returns table (tenancy_id uuid, succeeded boolean, created integer, error_message text)
language plpgsql
set search_path = public
as $$
declare
  today date := public.business_today();
  anything_due boolean;
  items jsonb;
  outcome jsonb := '{"counts": {}, "failures": {}}';
begin
  perform public.assert_workspace_member(ws);
  execute format('select %s($1, $2)', due) into anything_due using ws, today;
  if anything_due then
    perform pg_advisory_xact_lock(hashtextextended(generator || ':' || ws::text, 0));
    execute format('select jsonb_agg(to_jsonb(m) order by %s) from %s($1, $2) m',
                   (select string_agg(format('m.%I', c), ', ' order by o) from unnest(item_order) with ordinality x(c, o)),
                   candidates)
      into items using ws, today;
    if items is not null then
      outcome := public.book_per_tenancy(ws, items, booker);
    end if;
  end if;
  return query execute format(
    'select tn.id, not ($2 -> ''failures'' ? tn.id::text), coalesce(($2 -> ''counts'' ->> tn.id::text)::int, 0),
            $2 -> ''failures'' ->> tn.id::text
     from %s($1) r
     join public.tenancies tn on tn.id = r.tenancy_id
     order by tn.created_at, tn.id', reported)
    using ws, outcome;
end
$$;

create or replace function public.generate_due_rent_charges(p_workspace_id uuid)
returns table (tenancy_id uuid, succeeded boolean, charges_created integer, error_message text)
language sql security definer
set search_path = public
as $$
  select * from public.generate_per_tenancy(p_workspace_id, 'generate_due_rent_charges',
    reported => 'public.rent_generation_tenancies', due => 'public.rent_cycles_missing',
    candidates => 'public.missing_rent_cycles', item_order => '{tenancy_id,due_date}',
    booker => 'public.book_rent_cycles')
$$;

create or replace function public.generate_late_fees(p_workspace_id uuid)
returns table (tenancy_id uuid, succeeded boolean, fees_created integer, error_message text)
language sql security definer
set search_path = public
as $$
  select * from public.generate_per_tenancy(p_workspace_id, 'generate_late_fees',
    reported => 'public.late_fee_generation_tenancies', due => 'public.late_fees_due',
    candidates => 'public.late_fee_candidates', item_order => '{tenancy_id,rent_charge_id}',
    booker => 'public.book_late_fees')
$$;

create or replace function public.generate_due_utility_charges(p_workspace_id uuid)
returns table (tenancy_id uuid, succeeded boolean, charges_created integer, error_message text)
language sql security definer
set search_path = public
as $$
  select * from public.generate_per_tenancy(p_workspace_id, 'generate_due_utility_charges',
    reported => 'public.utility_generation_tenancies', due => 'public.utility_periods_missing',
    candidates => 'public.missing_utility_periods', item_order => '{unit_id,utility_type,period_start}',
    booker => 'public.book_utility_periods')
$$;

-- The generators keep their grants (a replaced function keeps its privileges); the frame and its
-- parts are only theirs to call.
revoke all on function public.rent_generation_tenancies(uuid), public.late_fee_generation_tenancies(uuid),
  public.utility_generation_tenancies(uuid), public.late_fees_due(uuid, date), public.utility_periods_missing(uuid, date),
  public.generate_per_tenancy(uuid, text, regproc, regproc, regproc, text[], regproc)
  from public, anon, authenticated;

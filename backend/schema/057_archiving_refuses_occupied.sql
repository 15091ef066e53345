-- A unit with an active tenancy, or a property with a unit that has one, is not archived, whoever
-- asks: the pages check their own copy first, but a tenancy started meanwhile from another window is
-- only known here. The refusal is a check violation that names the rule, so that the program says
-- the page's own sentence. The rule runs after the row's own checks (an archiving time out of range
-- is refused as that).

create or replace function public.units_archive_guard() returns trigger
language plpgsql security definer
set search_path = public
as $$
begin
  if new.archived_at is not null and old.archived_at is null
     and exists (select 1 from public.tenancies t where t.unit_id = new.id and t.state = 'active') then
    raise exception 'unit % has an active tenancy (units_archive_active_tenancy)', new.id using errcode = '23514';
  end if;
  return null;
end
$$;

create or replace function public.properties_archive_guard() returns trigger
language plpgsql security definer
set search_path = public
as $$
begin
  if new.archived_at is not null and old.archived_at is null
     and exists (select 1 from public.units u join public.tenancies t on t.unit_id = u.id
                 where u.property_id = new.id and t.state = 'active') then
    raise exception 'property % has occupied units (properties_archive_occupied_units)', new.id
      using errcode = '23514';
  end if;
  return null;
end
$$;

revoke all on function public.units_archive_guard(), public.properties_archive_guard() from public, anon, authenticated;

create trigger units_archive_guard after update of archived_at on public.units
  for each row execute function public.units_archive_guard();
create trigger properties_archive_guard after update of archived_at on public.properties
  for each row execute function public.properties_archive_guard();

-- A move-out date counts as lying in the future only once it is later than today everywhere.
--
-- The program proposes the machine's local date as the move-out and lets the picker go up to it. A
-- machine east of the landlord's zone is a day ahead of the business day for part of every day (in
-- Singapore from midnight to 02:30, on the Line Islands for more than eight hours), and its today
-- was refused as "in the future": the page opened on an error. The generation of charges still goes
-- by the business day.

-- The latest calendar date on Earth now (UTC+14, the Line Islands).
create or replace function public.latest_calendar_date() returns date
language sql stable
set search_path = public
as $$
  select ((now() at time zone 'UTC') + interval '14 hours')::date
$$;

create or replace function public.settlement_checks(p_workspace_id uuid, p_tenancy_id uuid, p_move_out_date date,
                                                    lock_tenancy boolean)
returns public.tenancies
language plpgsql
set search_path = public
as $$
declare
  tn public.tenancies;
begin
  perform public.assert_workspace_member(p_workspace_id);
  if lock_tenancy then
    select * into tn from public.tenancies where id = p_tenancy_id and workspace_id = p_workspace_id for update;
  else
    select * into tn from public.tenancies where id = p_tenancy_id and workspace_id = p_workspace_id;
  end if;
  if not found then
    raise exception 'tenancy % not found in workspace %', p_tenancy_id, p_workspace_id;
  end if;
  if exists (select 1 from public.tenancy_settlements s where s.tenancy_id = tn.id) then
    raise exception 'tenancy % has already been settled', tn.id;
  end if;
  if tn.state <> 'active' then
    raise exception 'tenancy % is not active', tn.id;
  end if;
  if p_move_out_date is null then
    raise exception 'a move-out date is required';
  end if;
  if p_move_out_date > public.latest_calendar_date() then
    raise exception 'move-out date % is in the future', p_move_out_date;
  end if;
  if p_move_out_date < tn.start_date then
    raise exception 'move-out date % is before this tenancy started', p_move_out_date;
  end if;
  return tn;
end
$$;

revoke all on function public.latest_calendar_date(), public.settlement_checks(uuid, uuid, date, boolean)
  from public, anon, authenticated;

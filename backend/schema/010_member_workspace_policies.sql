-- Row rules that scale with the size of a workspace.
--
-- A policy of the form `is_workspace_member(workspace_id)` calls the function once per row, so a
-- read of 50,000 rent charges paid 50,000 membership look-ups. Comparing the row's workspace with
-- the caller's workspaces as a subquery lets the planner evaluate the membership once per query
-- (a hashed subplan) and keeps the same meaning: a row is visible, or updatable, exactly when the
-- caller is a member of its workspace.

create or replace function public.member_workspace_ids() returns setof uuid
language sql stable security definer
set search_path = public
as $$
  select m.workspace_id from public.workspace_members m where m.profile_id = auth.uid()
$$;

revoke all on function public.member_workspace_ids() from public, anon;
grant execute on function public.member_workspace_ids() to authenticated;

do $$
declare
  p record;
  member_rule constant text := 'is_workspace_member(workspace_id)';
  scalable_rule constant text := '(workspace_id in (select public.member_workspace_ids()))';
begin
  for p in
    select tablename, policyname, cmd, qual, with_check from pg_policies
    where schemaname = 'public' and (qual = member_rule or with_check = member_rule)
  loop
    if p.qual = member_rule and p.with_check = member_rule then
      execute format('alter policy %I on public.%I using %s with check %s', p.policyname, p.tablename,
                     scalable_rule, scalable_rule);
    elsif p.qual = member_rule then
      execute format('alter policy %I on public.%I using %s', p.policyname, p.tablename, scalable_rule);
    else
      execute format('alter policy %I on public.%I with check %s', p.policyname, p.tablename, scalable_rule);
    end if;
  end loop;
end
$$;

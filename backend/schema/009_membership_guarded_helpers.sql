-- The parent-in-workspace helpers of the insert policies answer only for workspaces the caller is a
-- member of, so that calling them directly reveals nothing about another workspace's rows.

create or replace function public.property_in_workspace(p uuid, ws uuid) returns boolean
language sql stable security definer
set search_path = public
as $$ select public.is_workspace_member(ws) and exists (select 1 from public.properties where id = p and workspace_id = ws) $$;

create or replace function public.unit_in_workspace(u uuid, ws uuid) returns boolean
language sql stable security definer
set search_path = public
as $$ select public.is_workspace_member(ws) and exists (select 1 from public.units where id = u and workspace_id = ws) $$;

create or replace function public.tenant_in_workspace(t uuid, ws uuid) returns boolean
language sql stable security definer
set search_path = public
as $$ select public.is_workspace_member(ws) and exists (select 1 from public.tenants where id = t and workspace_id = ws) $$;

create or replace function public.tenancy_in_workspace(t uuid, ws uuid) returns boolean
language sql stable security definer
set search_path = public
as $$ select public.is_workspace_member(ws) and exists (select 1 from public.tenancies where id = t and workspace_id = ws) $$;

create or replace function public.security_deposit_in_workspace(d uuid, ws uuid) returns boolean
language sql stable security definer
set search_path = public
as $$
  select public.is_workspace_member(ws) and exists (select 1 from public.security_deposits where id = d and workspace_id = ws)
$$;

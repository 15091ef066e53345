-- generate_workspace_backup: every row of a workspace as one json object (key order kept), for its
-- owner only. Archived and ended rows are included; accounts, memberships and sign-in data are not.
-- The whole object is read by one statement, so the datasets agree with each other and every row
-- count is the length of the rows sent.

create or replace function public.generate_workspace_backup(p_workspace_id uuid) returns json
language plpgsql security definer
set search_path = public
set statement_timeout = '300s'
as $$
declare
  datasets text[] := array[
    'properties', 'units', 'tenants', 'tenancies', 'charges', 'rent_charges', 'other_charges', 'late_fee_rules',
    'late_fee_charges', 'late_fee_adjustments', 'utility_configs', 'utility_charges', 'payments',
    'payment_allocations', 'payment_receipt_snapshots', 'security_deposits', 'security_deposit_transactions',
    'tenant_credits', 'tenant_credit_transactions', 'tenancy_settlements', 'tenancy_settlement_charges'];
  d text;
  ctes text[] := '{}';
  counts text[] := '{}';
  columns text[] := '{}';
  rows text[] := '{}';
  column_list text;
  result json;
begin
  if auth.uid() is null then
    raise exception 'generate_workspace_backup requires an authenticated user';
  end if;
  perform public.assert_workspace_member(p_workspace_id);
  if not public.is_workspace_owner(p_workspace_id) then
    raise exception 'only the workspace owner can download a full account backup';
  end if;

  foreach d in array datasets loop
    select string_agg(quote_literal(a.attname), ', ' order by a.attnum) into column_list
    from pg_attribute a
    where a.attrelid = ('public.' || quote_ident(d))::regclass and a.attnum > 0 and not a.attisdropped;
    ctes := ctes || format('%I as (select coalesce(json_agg(row_to_json(t) order by t.created_at, t.id), ''[]''::json) as j '
                           'from public.%I t where t.workspace_id = $1)', 'd_' || d, d);
    counts := counts || format('%L, json_array_length(%I.j)', d, 'd_' || d);
    columns := columns || format('%L, json_build_array(%s)', d, column_list);
    rows := rows || format('%L, %I.j', d, 'd_' || d);
  end loop;

  execute format(
    'with %s select json_build_object(''row_counts'', json_build_object(%s), ''columns'', json_build_object(%s), '
    '''datasets'', json_build_object(%s), ''schema_version'', ''1'', ''generated_at'', now(), '
    '''generated_by'', $2, ''workspace_id'', $1) from %s',
    array_to_string(ctes, ', '), array_to_string(counts, ', '), array_to_string(columns, ', '),
    array_to_string(rows, ', '),
    (select string_agg(quote_ident('d_' || x), ', ') from unnest(datasets) x))
  into result using p_workspace_id, auth.uid()::text;
  return result;
end
$$;

-- Callable without a sign-in too, so that an expired session is told as such.
revoke all on function public.generate_workspace_backup(uuid) from public;
grant execute on function public.generate_workspace_backup(uuid) to anon, authenticated;

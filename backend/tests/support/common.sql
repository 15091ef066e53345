-- Helpers every SQL test file reads in (\ir), inside its own transaction.
create schema tst;
grant usage on schema tst to public;

-- The SQLSTATE and message of the error a statement raises, or 'no error'.
create function tst.err(stmt text) returns text language plpgsql as $$
begin
  execute stmt;
  return 'no error';
exception when others then
  return sqlstate || ': ' || sqlerrm;
end
$$;

-- Acts as the given user for the rest of the transaction, as the service does for a signed-in caller.
create function tst.sign_in(uid uuid) returns void language sql as $$
  select set_config('request.jwt.claims', json_build_object('sub', uid, 'role', 'authenticated')::text, true)
$$;

-- The workspace ...0001 named `name`, owned by user ...000a (owner@example.com), with the property
-- ...0001 "Lake View", units ...0001 to ...000n ("U1" ...) and tenants ...0001 to ...000n
-- ("Tenant 1" ...), n at most 9. Run as the database owner.
create function tst.workspace_with_units(name text, n integer) returns void language sql as $$
  insert into auth.users (id, email, encrypted_password) values ('00000000-0000-0000-0000-00000000000a', 'owner@example.com', 'x');
  insert into public.workspaces (id, name) values ('10000000-0000-0000-0000-000000000001', name);
  insert into public.workspace_members (workspace_id, profile_id, role)
  values ('10000000-0000-0000-0000-000000000001', '00000000-0000-0000-0000-00000000000a', 'owner');
  insert into public.properties (id, workspace_id, name)
  values ('20000000-0000-0000-0000-000000000001', '10000000-0000-0000-0000-000000000001', 'Lake View');
  insert into public.units (id, workspace_id, property_id, label)
  select ('30000000-0000-0000-0000-00000000000' || i)::uuid, '10000000-0000-0000-0000-000000000001',
         '20000000-0000-0000-0000-000000000001', 'U' || i from generate_series(1, n) i;
  insert into public.tenants (id, workspace_id, full_name)
  select ('40000000-0000-0000-0000-00000000000' || i)::uuid, '10000000-0000-0000-0000-000000000001', 'Tenant ' || i
  from generate_series(1, n) i;
$$;

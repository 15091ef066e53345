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

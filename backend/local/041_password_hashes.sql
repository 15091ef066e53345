-- Passwords are hashed with bcrypt at cost 10, as the hosted authentication service hashes them
-- (the default of gen_salt('bf') is 6). A hash of a lower cost, made before, still signs in and is
-- made again at cost 10 then.
create or replace function auth.password_hash(p_password text) returns text
language sql volatile
as $$
  select public.crypt(p_password, public.gen_salt('bf', 10))
$$;

create or replace function auth.password_hash_outdated(p_hash text) returns boolean
language sql immutable
as $$
  select p_hash not like '$2a$10$%'
$$;

-- A hosted project grants every table made later in the public schema to the request roles
-- (Supabase's default privileges); so does the local cluster, so that a table the schema forgets
-- to close to them is open here as it would be there, and the SQL tests see it.
alter default privileges in schema public grant all on tables to anon, authenticated, service_role;

-- What the local authentication service keeps besides auth.users: identities, sessions,
-- refresh tokens and one-time tokens (all stored as hashes, never in clear), the time of the
-- last e-mail per address (for the send rate limit), and the login role the service connects as.

create table if not exists auth.identities (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null references auth.users (id) on delete cascade,
  provider text not null default 'email',
  provider_id text not null,
  identity_data jsonb not null default '{}',
  last_sign_in_at timestamptz,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  unique (provider, provider_id)
);
create index if not exists identities_user_idx on auth.identities (user_id);

create table if not exists auth.sessions (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null references auth.users (id) on delete cascade,
  created_at timestamptz not null default now()
);
create index if not exists sessions_user_idx on auth.sessions (user_id);

-- token_hash: hex SHA-256 of the token handed to the client.
create table if not exists auth.refresh_tokens (
  id bigserial primary key,
  token_hash text not null unique,
  session_id uuid not null references auth.sessions (id) on delete cascade,
  user_id uuid not null references auth.users (id) on delete cascade,
  revoked boolean not null default false,
  created_at timestamptz not null default now()
);
create index if not exists refresh_tokens_session_idx on auth.refresh_tokens (session_id);

-- Recovery codes (bcrypt hash of the 6 digits) and sign-up confirmation tokens (SHA-256 hex).
create table if not exists auth.one_time_tokens (
  id bigserial primary key,
  user_id uuid not null references auth.users (id) on delete cascade,
  kind text not null constraint one_time_tokens_kind_chk check (kind in ('recovery', 'signup')),
  token_hash text not null,
  created_at timestamptz not null default now(),
  expires_at timestamptz not null,
  used_at timestamptz
);
create index if not exists one_time_tokens_user_idx on auth.one_time_tokens (user_id, kind);

create table if not exists auth.email_sends (
  email text primary key, -- lower-cased address
  last_sent_at timestamptz not null
);

-- The service logs in as this role and switches to anon or authenticated for each request,
-- so the permission rules of the schema decide what a request may do.
do $$
begin
  if not exists (select 1 from pg_roles where rolname = 'ulmora_service') then
    create role ulmora_service login noinherit;
  end if;
end
$$;
grant anon, authenticated to ulmora_service;
grant usage on schema auth to ulmora_service;
grant select, insert, update, delete on auth.users, auth.identities, auth.sessions, auth.refresh_tokens,
  auth.one_time_tokens, auth.email_sends to ulmora_service;
grant usage on all sequences in schema auth to ulmora_service;

-- The user as the authentication service answers it.
create or replace function auth.user_json(p_user_id uuid) returns json
language sql stable
as $$
  select json_build_object(
    'id', u.id,
    'aud', u.aud,
    'role', u.role,
    'email', u.email,
    'email_confirmed_at', u.email_confirmed_at,
    'phone', '',
    'confirmation_sent_at', u.confirmation_sent_at,
    'recovery_sent_at', u.recovery_sent_at,
    'confirmed_at', u.email_confirmed_at,
    'last_sign_in_at', u.last_sign_in_at,
    'app_metadata', u.raw_app_meta_data,
    'user_metadata', u.raw_user_meta_data,
    'identities', coalesce((
      select json_agg(json_build_object(
        'identity_id', i.id,
        'id', i.provider_id,
        'user_id', i.user_id,
        'identity_data', i.identity_data,
        'provider', i.provider,
        'email', u.email,
        'last_sign_in_at', i.last_sign_in_at,
        'created_at', i.created_at,
        'updated_at', i.updated_at) order by i.created_at)
      from auth.identities i where i.user_id = u.id), '[]'::json),
    'created_at', u.created_at,
    'updated_at', u.updated_at,
    'is_anonymous', false)
  from auth.users u
  where u.id = p_user_id
$$;

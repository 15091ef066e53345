-- A refresh token remembers the token it replaced and when it was itself exchanged, so that the
-- token used again within the reuse interval, while its successor is still the session's current
-- one, is answered with that successor, as the hosted authentication service answers it.
alter table auth.refresh_tokens add column if not exists parent_hash text;
alter table auth.refresh_tokens add column if not exists revoked_at timestamptz;
create index if not exists refresh_tokens_parent_idx on auth.refresh_tokens (parent_hash);

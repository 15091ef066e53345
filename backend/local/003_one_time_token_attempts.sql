-- Wrong guesses at a recovery code are counted; after five the code no longer works, so its
-- million possible values cannot be tried one after another within its hour.
alter table auth.one_time_tokens add column if not exists failed_attempts integer not null default 0;

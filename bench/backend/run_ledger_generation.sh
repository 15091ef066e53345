#!/usr/bin/env bash
# Times due-rent and late-fee generation on a throw-away database of the PostgreSQL server that the
# usual PG* variables (PGHOST, PGPORT, PGUSER) point at; the user must be a superuser.
#   bench/backend/run_ledger_generation.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
db="ulmora_bench_$$"
psql -q -d postgres -c "create database $db"
trap 'psql -q -d postgres -c "drop database if exists $db"' EXIT
for f in "$root"/backend/local/*.sql "$root"/backend/schema/*.sql; do
  psql -q -v ON_ERROR_STOP=1 -d "$db" -f "$f" >/dev/null
done
psql -q -X -t -v ON_ERROR_STOP=1 -d "$db" -f "$root/bench/backend/ledger_generation.sql"

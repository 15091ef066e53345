#!/usr/bin/env bash
# The ctest fixture `local_backend`: a throw-away cluster in a temporary folder with backend/local
# and backend/schema applied, and the service on free ports:
#   SUPABASE_URL                   sign-up needs e-mail confirmation
#   SUPABASE_URL_AUTO_CONFIRM      sign-up confirms at once and returns a session
#   SUPABASE_URL_SHORT_TOKEN       access tokens live 2 seconds (all three share one database and secret)
# usage: test_backend.sh start|stop|sql-tests SERVER_BINARY ENV_FILE
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/local_cluster.sh"

command=$1
server_binary=$2
env_file=$3
state_dir=$(dirname "$env_file")
state_file="$state_dir/state"
rate_limit=${ULMORA_TEST_EMAIL_RATE_LIMIT:-1}

stop_backend() {
    [[ -f "$state_file" ]] || return 0
    local tmp="" pids=""
    # shellcheck disable=SC1090
    source "$state_file"
    local pid
    for pid in $pids; do
        ulmora_stop_pid "$pid"
    done
    if [[ -n "$tmp" && -d "$tmp" ]]; then
        ulmora_cluster_stop "$tmp/data" immediate
        rm -rf "$tmp"
    fi
    rm -f "$state_file" "$env_file"
}

start_server() { # name extra-flags... ; echoes the port
    local name=$1
    shift
    setsid "$server_binary" --port 0 --db "host=$tmp/data port=5432 dbname=postgres user=ulmora_service" \
        --jwt-secret-file "$tmp/jwt_secret" --publishable-key "$key" --mail-dir "$tmp/mail" \
        --email-rate-limit "$rate_limit" --allow-redirect "http://127.0.0.1:" --allow-redirect "http://localhost:" \
        --pool-size 12 "$@" </dev/null >"$state_dir/$name.out" 2>"$state_dir/$name.log" &
    local pid=$!
    echo "pids=\"\$pids $pid\"" >>"$state_file"
    ulmora_wait_for_server "$state_dir/$name.out" "$pid" ||
        { echo "error: the $name server did not start:" >&2; cat "$state_dir/$name.log" >&2; return 1; }
}

case "$command" in
start)
    mkdir -p "$state_dir"
    stop_backend
    tmp=$(mktemp -d /tmp/ulmora-test-backend.XXXXXX)
    chmod 755 "$tmp"
    echo "tmp=$tmp" >"$state_file"
    echo 'pids=""' >>"$state_file"
    ulmora_cluster_init "$tmp/data" trust --no-sync
    ulmora_cluster_start "$tmp/data" 5432 "" "$tmp/postgres.log" fsync=off synchronous_commit=off \
        full_page_writes=off max_connections=200
    ulmora_apply_sql_files "$tmp/data" 5432 "$ULMORA_ROOT"
    ulmora_cluster_psql "$tmp/data" 5432 -c "create extension if not exists pgtap" >/dev/null
    (umask 077 && openssl rand -hex 32 >"$tmp/jwt_secret")
    key="sb_publishable_$(openssl rand -hex 16)"
    mkdir -p "$tmp/mail"
    chmod 700 "$tmp/mail"
    port=$(start_server confirm)
    auto_port=$(start_server auto-confirm --auto-confirm)
    short_port=$(start_server short-token --access-token-lifetime 2)
    url="http://127.0.0.1:$port"
    cat >"$env_file" <<ENV
SUPABASE_URL=$url
SUPABASE_PUBLISHABLE_KEY=$key
SUPABASE_URL_AUTO_CONFIRM=http://127.0.0.1:$auto_port
SUPABASE_URL_SHORT_TOKEN=http://127.0.0.1:$short_port
EMAIL_CONFIRMATION_REDIRECT_URL=$url/local/v1/confirmed
MAILBOX_URL=$url/local/v1/mail
EMAIL_RATE_LIMIT_SECONDS=$rate_limit
DATABASE_URL=postgresql://postgres@${tmp//\//%2F}%2Fdata:5432/postgres
JWT_SECRET_FILE=$tmp/jwt_secret
ENV
    echo "local back end: $url"
    ;;
stop)
    stop_backend
    ;;
sql-tests)
    # shellcheck disable=SC1090
    source "$state_file"
    shopt -s nullglob
    files=("$ULMORA_ROOT"/backend/tests/*.sql)
    if ((${#files[@]} == 0)); then
        echo "no SQL tests"
        exit 0
    fi
    pg_prove --host "$tmp/data" --port 5432 --username postgres --dbname postgres "${files[@]}"
    ;;
*)
    echo "usage: $0 start|stop|sql-tests SERVER_BINARY ENV_FILE" >&2
    exit 2
    ;;
esac

#!/usr/bin/env bash
# The ctest fixture `local_backend`: a throw-away cluster in a temporary folder with backend/local
# and backend/schema applied, and the service on free ports:
#   SUPABASE_URL                   sign-up needs e-mail confirmation
#   SUPABASE_URL_AUTO_CONFIRM      sign-up confirms at once and returns a session
#   SUPABASE_URL_SHORT_TOKEN       access tokens live 2 seconds (all three share one database and secret)
# SERVICE_BINARY, SERVICE_DATABASE and SERVICE_FLAGS let a test start another service on the same
# database.
# usage: test_backend.sh start|stop|sql-tests|pause-database|resume-database SERVER_BINARY ENV_FILE
# (pause-database and resume-database stop and restart PostgreSQL under running services; a test
# of outages uses them on a back end of its own, with its own ENV_FILE.)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/local_cluster.sh"

command=$1
server_binary=$2
env_file=$3
state_dir=$(dirname "$env_file")
state_file="$state_dir/state"
rate_limit=${ULMORA_TEST_EMAIL_RATE_LIMIT:-1}
max_rows=${ULMORA_TEST_MAX_ROWS:-1000} # the hosted default; a benchmark may raise it
sql_test_database=ulmora_sql_tests
# Flags of every service of this back end: one token issuer, so that a session of one is good on the
# others; limits that the whole suite stays under: its programs sign up and sign in hundreds of
# users, side by side, all from 127.0.0.1 (a test of the limits starts a service with its own); and
# no reuse interval, so that a refresh token older than the current one's parent is refused at once
# (the parent of the current token is still answered at any time; a test of the interval starts a
# service with the hosted one).
service_flags=(--jwt-issuer ulmora-test-backend --connections-per-address 1024 --sign-in-rate-limit 1000000
    --sign-up-rate-limit 1000000 --recovery-rate-limit 1000000 --verification-rate-limit 1000000
    --refresh-token-reuse-interval 0)

stop_backend() {
    [[ -f "$state_file" ]] || return 0
    local tmp="" pids=""
    # shellcheck disable=SC1090
    source "$state_file"
    # shellcheck disable=SC2086
    ulmora_stop_pid $pids
    if [[ -n "$tmp" && -d "$tmp" ]]; then
        ulmora_cluster_stop "$tmp/data" immediate
        rm -rf "$tmp"
    fi
    rm -f "$state_file" "$env_file"
}

launch_server() { # name extra-flags... ; starts one service in the background
    local name=$1
    shift
    : >"$state_dir/$name.log"
    # Leak checks of a sanitizer build would only slow the stop down: the service is killed.
    ulmora_launch_service "$state_dir/$name.out" "$state_dir/$name.log" env ASAN_OPTIONS=detect_leaks=0 \
        "$server_binary" --port 0 --db "host=$tmp/data port=5432 dbname=postgres user=ulmora_service" \
        --jwt-secret-file "$tmp/jwt_secret" --publishable-key "$key" --mail-dir "$tmp/mail" \
        --mailbox-token-file "$tmp/mailbox_token" --email-rate-limit "$rate_limit" \
        --allow-redirect "http://127.0.0.1:" --allow-redirect "http://localhost:" \
        --pool-size 12 --max-rows "$max_rows" "${service_flags[@]}" "$@"
    local pid=$ulmora_service_pid
    echo "pids=\"\$pids $pid\"" >>"$state_file"
    eval "pid_${name//-/_}=$pid"
}

port_of() { # name ; echoes the port once the service answers
    local name=$1 var="pid_${1//-/_}"
    ulmora_wait_for_server "$state_dir/$name.out" "${!var}" ||
        { echo "error: the $name server did not start:" >&2; cat "$state_dir/$name.log" >&2; return 1; }
}

# A stopped cluster with every SQL file and pgTAP applied, kept in the build folder and copied
# for each run; it is made again when a SQL file (or PostgreSQL) changes. Besides the database the
# services use it holds a copy of it for the SQL tests alone, so that those see only their own rows
# and their schema changes (made inside transactions they roll back) never lock a table that a
# live test is using: the two kinds run in any order and side by side.
ensure_template() {
    local key
    key=$({
        "$ULMORA_PG_BIN/postgres" --version
        echo "databases: postgres $sql_test_database"
        find "$ULMORA_ROOT/backend/local" "$ULMORA_ROOT/backend/schema" -maxdepth 1 -name '*.sql' 2>/dev/null |
            LC_ALL=C sort | xargs -r sha256sum
    } | sha256sum | cut -c1-16)
    local templates=${ULMORA_TEST_TEMPLATE_DIR:-$state_dir}
    template="$templates/template-$key"
    [[ -f "$template/.ready" ]] && return 0
    rm -rf "$templates"/template-*
    local work
    work=$(mktemp -d /tmp/ulmora-test-template.XXXXXX)
    chmod 755 "$work"
    ulmora_cluster_init "$work/data" trust --no-sync
    ulmora_cluster_start "$work/data" 5432 "" "$work/postgres.log" fsync=off synchronous_commit=off \
        full_page_writes=off
    if ! ulmora_apply_sql_files "$work/data" 5432 "$ULMORA_ROOT" ||
        ! ulmora_cluster_psql "$work/data" 5432 -c "create extension if not exists pgtap" >/dev/null ||
        ! ulmora_cluster_psql "$work/data" 5432 -d template1 \
            -c "create database $sql_test_database template postgres" >/dev/null; then
        ulmora_cluster_stop "$work/data" immediate
        rm -rf "$work"
        return 1
    fi
    ulmora_cluster_stop "$work/data" fast
    touch "$work/data/.ready"
    mv "$work/data" "$template"
    rm -rf "$work"
}

start_database() {
    ulmora_cluster_start "$tmp/data" 5432 "" "$tmp/postgres.log" fsync=off synchronous_commit=off \
        full_page_writes=off max_connections=200
}

case "$command" in
start)
    mkdir -p "$state_dir"
    stop_backend
    tmp=$(mktemp -d /tmp/ulmora-test-backend.XXXXXX)
    chmod 755 "$tmp"
    echo "tmp=$tmp" >"$state_file"
    echo 'pids=""' >>"$state_file"
    ensure_template
    cp -a "$template" "$tmp/data"
    start_database
    (umask 077 && openssl rand -hex 32 >"$tmp/jwt_secret" && openssl rand -hex 32 >"$tmp/mailbox_token")
    key="sb_publishable_$(openssl rand -hex 16)"
    mkdir -p "$tmp/mail"
    chmod 700 "$tmp/mail"
    launch_server confirm
    launch_server auto-confirm --auto-confirm
    launch_server short-token --access-token-lifetime 2
    port=$(port_of confirm)
    auto_port=$(port_of auto-confirm)
    short_port=$(port_of short-token)
    url="http://127.0.0.1:$port"
    cat >"$env_file" <<ENV
SUPABASE_URL=$url
SUPABASE_PUBLISHABLE_KEY=$key
SUPABASE_URL_AUTO_CONFIRM=http://127.0.0.1:$auto_port
SUPABASE_URL_SHORT_TOKEN=http://127.0.0.1:$short_port
EMAIL_CONFIRMATION_REDIRECT_URL=$url/local/v1/confirmed
MAILBOX_URL=$url/local/v1/mail
EMAIL_RATE_LIMIT_SECONDS=$rate_limit
MAX_ROWS=$max_rows
SERVICE_BINARY=$server_binary
SERVICE_DATABASE=host=$tmp/data port=5432 dbname=postgres user=ulmora_service
SERVICE_FLAGS=${service_flags[*]}
DATABASE_URL=postgresql://postgres@${tmp//\//%2F}%2Fdata:5432/postgres
JWT_SECRET_FILE=$tmp/jwt_secret
MAILBOX_TOKEN_FILE=$tmp/mailbox_token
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
    pg_prove --host "$tmp/data" --port 5432 --username postgres --dbname "$sql_test_database" "${files[@]}"
    ;;
pause-database)
    # shellcheck disable=SC1090
    source "$state_file"
    ulmora_cluster_stop "$tmp/data" fast
    ;;
resume-database)
    # shellcheck disable=SC1090
    source "$state_file"
    start_database
    ;;
*)
    echo "usage: $0 start|stop|sql-tests|pause-database|resume-database SERVER_BINARY ENV_FILE" >&2
    exit 2
    ;;
esac

# PostgreSQL clusters of the local back end (sourced by scripts/backend and the test fixture).
# PostgreSQL refuses to run as root, so the cluster runs as the `postgres` system user of the
# Debian package; its data folder (owned by that user) also holds the socket.

ULMORA_PG_BIN=${ULMORA_PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)}

# Runs a command as the cluster's user (directly when we are that user already).
ulmora_as_postgres() {
    if [[ $(id -un) == postgres ]]; then
        "$@"
    else
        runuser -u postgres -- "$@"
    fi
}

# ulmora_cluster_init DATA_DIR LOCAL_AUTH [initdb options...]
ulmora_cluster_init() {
    local data=$1 auth=$2
    shift 2
    mkdir -p "$data"
    chown postgres: "$data"
    chmod 700 "$data"
    ulmora_as_postgres "$ULMORA_PG_BIN/initdb" -D "$data" -U postgres -E UTF8 --locale=C.UTF-8 \
        --auth-local="$auth" --auth-host=scram-sha-256 "$@" >/dev/null
}

# ulmora_cluster_start DATA_DIR PORT LISTEN_ADDRESSES LOG_FILE [extra -c settings...]
ulmora_cluster_start() {
    local data=$1 port=$2 listen=$3 log=$4
    shift 4
    local options="-p $port -c listen_addresses='$listen' -c unix_socket_directories='$data' -c TimeZone=UTC"
    local setting
    for setting in "$@"; do
        options+=" -c $setting"
    done
    touch "$log"
    chown postgres: "$log"
    ulmora_as_postgres "$ULMORA_PG_BIN/pg_ctl" -D "$data" -l "$log" -w -t 30 -o "$options" start >/dev/null
}

ulmora_cluster_stop() {
    local data=$1 mode=${2:-fast}
    if [[ -f "$data/postmaster.pid" ]]; then
        ulmora_as_postgres "$ULMORA_PG_BIN/pg_ctl" -D "$data" -m "$mode" -w -t 30 stop >/dev/null 2>&1 || true
    fi
}

ulmora_cluster_running() {
    local data=$1
    [[ -f "$data/postmaster.pid" ]] && ulmora_as_postgres "$ULMORA_PG_BIN/pg_ctl" -D "$data" status >/dev/null 2>&1
}

# ulmora_cluster_psql DATA_DIR PORT [psql options...]: a superuser session over the socket.
ulmora_cluster_psql() {
    local data=$1 port=$2
    shift 2
    PGOPTIONS="-c client_min_messages=warning" ulmora_as_postgres psql -X -q -v ON_ERROR_STOP=1 \
        -h "$data" -p "$port" -U postgres -d postgres "$@"
}

# Applies backend/local/*.sql, then backend/schema/*.sql, each in file-name order and each in
# its own transaction, skipping files already applied. ulmora_local.applied_files records every
# file with its checksum, so a schema file added later reaches an existing cluster without
# touching its data; a file changed after it was applied is reported, not applied again.
# All pending files go through one psql session, which stops at the first error.
ulmora_apply_sql_files() {
    local data=$1 port=$2 root=$3
    ulmora_cluster_psql "$data" "$port" <<'SQL'
create schema if not exists ulmora_local;
revoke all on schema ulmora_local from public;
create table if not exists ulmora_local.applied_files (
  name text primary key,
  checksum text not null,
  applied_at timestamptz not null default now()
);
SQL
    local applied
    applied=$(ulmora_cluster_psql "$data" "$port" -At -c \
        "select name || ' ' || checksum from ulmora_local.applied_files")
    local folder file name sum recorded pending=()
    for folder in local schema; do
        [[ -d "$root/backend/$folder" ]] || continue
        while IFS= read -r file; do
            name="$folder/$(basename "$file")"
            sum=$(sha256sum "$file" | cut -d' ' -f1)
            recorded=$(awk -v n="$name" '$1 == n { print $2 }' <<<"$applied")
            if [[ -n "$recorded" ]]; then
                [[ "$recorded" == "$sum" ]] ||
                    echo "warning: $name changed after it was applied; it is not applied again" >&2
                continue
            fi
            pending+=("$file|$name|$sum")
        done < <(find "$root/backend/$folder" -maxdepth 1 -name '*.sql' | LC_ALL=C sort)
    done
    ((${#pending[@]})) || return 0
    local entry
    for entry in "${pending[@]}"; do
        IFS='|' read -r file name sum <<<"$entry"
        printf '\\echo applying %s\nbegin;\n' "$name"
        cat "$file"
        printf '\n;\ninsert into ulmora_local.applied_files (name, checksum) values (%s, %s);\ncommit;\n' \
            "'$name'" "'$sum'"
    done | ulmora_cluster_psql "$data" "$port" -f - >/dev/null ||
        { echo "error: applying the SQL files failed (see the message above)" >&2; return 1; }
}

# ulmora_launch_service OUT LOG COMMAND...: starts the service in the background, in a session of
# its own, with its standard output (where it prints its address) in OUT and its messages appended
# to LOG; sets ulmora_service_pid. A previous run's OUT is removed first, so that its address is
# never taken for this run's.
ulmora_launch_service() {
    local out=$1 log=$2
    shift 2
    rm -f "$out"
    setsid "$@" </dev/null >"$out" 2>>"$log" &
    ulmora_service_pid=$!
}

# ulmora_wait_for_server OUT PID: waits until the service has printed its address and answers HTTP
# there; echoes the port. Fails when the process ends first or nothing answers within 30 seconds.
ulmora_wait_for_server() {
    local out=$1 pid=$2 waited=0 line port
    while ((waited < 300)); do
        line=$(grep -o 'listening on http://127.0.0.1:[0-9]*' "$out" 2>/dev/null | head -n 1 || true)
        port=${line##*:}
        if [[ -n "$port" ]] && curl -s -o /dev/null --noproxy '*' --max-time 2 \
            "http://127.0.0.1:$port/local/v1/confirmed"; then
            echo "$port"
            return 0
        fi
        ulmora_alive "$pid" || return 1
        sleep 0.1
        waited=$((waited + 1))
    done
    return 1
}

# True while the process runs (a zombie waiting for its parent to reap it counts as gone).
ulmora_alive() {
    local state
    state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) || return 1
    [[ -n "$state" && "$state" != Z ]]
}

# Stops the given processes: TERM to all, then KILL to any still there after 5 seconds.
ulmora_stop_pid() {
    local pid i alive
    for pid in "$@"; do
        kill -TERM "$pid" 2>/dev/null || true
    done
    for i in $(seq 50); do
        alive=0
        for pid in "$@"; do
            ulmora_alive "$pid" && alive=1
        done
        ((alive)) || return 0
        sleep 0.1
    done
    for pid in "$@"; do
        kill -KILL "$pid" 2>/dev/null || true
    done
}

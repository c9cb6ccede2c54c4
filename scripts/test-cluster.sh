# A throwaway PostgreSQL cluster for the tests of the server store, sourced by
# scripts/test: initdb and pg_ctl run as the unprivileged "postgres" user (initdb refuses
# root), the server listens only on a Unix socket in a temporary directory, and
# renshi_cluster_stop (run by a trap whatever happens) stops it and removes it all.
# The tests find it through the RENSHI_TEST_PG* variables.

renshi_cluster_dir=""

renshi_cluster_start() {
    local bin
    bin="$(pg_config --bindir 2>/dev/null)"
    [[ -x "$bin/initdb" ]] || bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
    if [[ ! -x "$bin/initdb" ]]; then
        echo "test cluster: no initdb found; the server tests are skipped" >&2
        return 1
    fi
    local as_postgres=()
    if [[ $(id -u) == 0 ]]; then
        as_postgres=(runuser -u postgres --)
    fi
    renshi_cluster_dir="$(mktemp -d /tmp/renshi-cluster.XXXXXX)" || return 1
    chmod 755 "$renshi_cluster_dir"
    [[ $(id -u) == 0 ]] && chown postgres "$renshi_cluster_dir"
    local data="$renshi_cluster_dir/data" log="$renshi_cluster_dir/log"
    # The tests need no durability; scripts/bench sets renshi_cluster_fsync=on, as a real
    # server runs.
    local options="-k $renshi_cluster_dir -c listen_addresses='' -c fsync=${renshi_cluster_fsync:-off}"
    if ! "${as_postgres[@]}" "$bin/initdb" -D "$data" -U postgres -A trust -E UTF8 \
        --locale=C.UTF-8 >"$renshi_cluster_dir/initdb.log" 2>&1 ||
        ! "${as_postgres[@]}" "$bin/pg_ctl" -D "$data" -l "$log" -o "$options" -w start \
            >/dev/null; then
        echo "test cluster: could not start it (see $renshi_cluster_dir)" >&2
        return 1
    fi
    local psql=(psql -X -q -h "$renshi_cluster_dir" -U postgres -v ON_ERROR_STOP=1)
    # CREATE DATABASE runs outside a transaction block: one psql call of its own.
    "${psql[@]}" -d postgres -c "CREATE DATABASE renshi_test" || return 1
    export RENSHI_TEST_PGHOST="$renshi_cluster_dir" RENSHI_TEST_PGPORT=5432
    export RENSHI_TEST_PGDATABASE=renshi_test
    local ctl="${as_postgres[*]} $bin/pg_ctl -D $data"
    export RENSHI_TEST_PGSTOP="$ctl -m fast -w stop >/dev/null"
    export RENSHI_TEST_PGSTART="$ctl -l $log -o \"$options\" -w start >/dev/null"
    echo "=== test cluster on $renshi_cluster_dir"
}

renshi_cluster_stop() {
    [[ -n "$renshi_cluster_dir" && -d "$renshi_cluster_dir" ]] || return 0
    local bin as_postgres=()
    bin="$(pg_config --bindir 2>/dev/null)"
    [[ -x "$bin/pg_ctl" ]] || bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
    [[ $(id -u) == 0 ]] && as_postgres=(runuser -u postgres --)
    "${as_postgres[@]}" "$bin/pg_ctl" -D "$renshi_cluster_dir/data" -m immediate -w stop \
        >/dev/null 2>&1
    rm -rf "$renshi_cluster_dir"
    renshi_cluster_dir=""
}

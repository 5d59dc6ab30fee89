#!/usr/bin/env bash
# Starts or stops a private PostgreSQL server for the tests.
#   pgserver.sh start STATE_FILE PORT    initdb into a fresh folder, start on 127.0.0.1:PORT
#   pgserver.sh stop STATE_FILE          stop it and remove its folder
# The server asks for a password over TCP, so that a wrong one is refused. initdb and postgres
# refuse to run as root: as root they run as the postgres user.
set -euo pipefail

cmd=${1:?start or stop}
state=${2:?state file}

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bindir/initdb" ] || { echo "pgserver: no PostgreSQL server installed" >&2; exit 1; }

as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

case "$cmd" in
start)
    port=${3:?port}
    if [ -f "$state" ]; then "$0" stop "$state" || true; fi
    dir=$(mktemp -d /tmp/tarnix-pg.XXXXXX)
    chmod 755 "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
    pwfile="$dir/pw"
    printf '%s\n' "${TARNIX_PG_SUPERPASSWORD:-tarnix-super}" > "$pwfile"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$pwfile"
    as_owner "$bindir/initdb" -D "$dir/data" -U tarnix_admin --pwfile="$pwfile" \
        --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
        || { cat "$dir/initdb.log" >&2; exit 1; }
    as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" start >/dev/null \
        || { cat "$dir/server.log" >&2; exit 1; }
    user=${TARNIX_PG_USER:-tarnix}
    pass=${TARNIX_PG_PASSWORD:-tarnix-test-pw}
    as_owner "$bindir/psql" -h "$dir" -p "$port" -U tarnix_admin -d postgres -v ON_ERROR_STOP=1 -q \
        -c "CREATE ROLE $user LOGIN SUPERUSER PASSWORD '$pass'" \
        -c "CREATE DATABASE tarnix OWNER $user" >/dev/null
    printf '%s\n%s\n%s\n' "$dir" "$port" "$bindir" > "$state"
    ;;
stop)
    [ -f "$state" ] || exit 0
    { read -r dir; read -r port; read -r bindir; } < "$state"
    if [ -d "$dir/data" ]; then
        as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir" "$state"
    ;;
halt)
    # Stops the server but keeps its folder, so that "resume" starts it again.
    { read -r dir; read -r port; read -r bindir; } < "$state"
    as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
    ;;
resume)
    { read -r dir; read -r port; read -r bindir; } < "$state"
    as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" start >/dev/null
    ;;
status)
    [ -f "$state" ] || exit 1
    { read -r dir; read -r port; read -r bindir; } < "$state"
    as_owner "$bindir/pg_ctl" -D "$dir/data" status >/dev/null
    ;;
*)
    echo "usage: $0 start|stop|halt|resume|status STATE_FILE [PORT]" >&2; exit 2 ;;
esac

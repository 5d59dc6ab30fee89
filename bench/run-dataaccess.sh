#!/usr/bin/env bash
# Runs the data-access benchmark against a SQLite file and a private PostgreSQL server.
#   bench/run-dataaccess.sh [BUILD_DIR] [ROWS]
# The first rows of a larger result only: ROWS=10000000 FIRST_ONLY=1 bench/run-dataaccess.sh
# Both data sources stream their rows (psqlodbc UseDeclareFetch=1, sqliteodbc StepAPI=1);
# SQLITE_STEPAPI=0 shows the SQLite driver reading the whole result before the first row.
# BENCH_ARGS adds the benchmark's own options, BENCH_SOURCES picks the data sources, and
# BENCH_WRAPPER runs it under a tool; the instruction counts of the README come from
#   BENCH_WRAPPER='valgrind --tool=callgrind --toggle-collect=*bareFetch* \
#     --toggle-collect=*throughModel*' BENCH_ARGS='--rounds 1 --only bare,model' \
#     bench/run-dataaccess.sh build-release 200000
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
rows=${2:-${ROWS:-1000000}}
port=${TARNIX_BENCH_PG_PORT:-55590}
bench=$build/bench/dataaccess/bench_dataaccess
[ -x "$bench" ] || { echo "build first: cmake --build $build --target bench_dataaccess" >&2; exit 1; }

work=$(mktemp -d /tmp/tarnix-bench.XXXXXX)
state=$work/pg.state
trap '"$root/tests/support/pgserver.sh" stop "$state" || true; rm -rf "$work"' EXIT
"$root/tests/support/pgserver.sh" start "$state" "$port"

cp /etc/odbcinst.ini "$work/odbcinst.ini"
cat > "$work/odbc.ini" <<INI
[BenchLite]
Driver = SQLite3
Database = $work/bench.db
StepAPI = ${SQLITE_STEPAPI:-1}

[BenchPg]
Driver = PostgreSQL ANSI
Servername = 127.0.0.1
Port = $port
Database = tarnix
UseDeclareFetch = 1
Fetch = 1000
INI
touch "$work/bench.db"

export ODBCSYSINI=$work ODBCINI=$work/odbc.ini QT_QPA_PLATFORM=offscreen
export TARNIX_PG_USER=${TARNIX_PG_USER:-tarnix} TARNIX_PG_PASSWORD=${TARNIX_PG_PASSWORD:-tarnix-test-pw}
args=(--rows "$rows")
[ -n "${FIRST_ONLY:-}" ] && args+=(--first-only)
${BENCH_WRAPPER:-} "$bench" "${args[@]}" ${BENCH_ARGS:-} ${BENCH_SOURCES:-BenchLite BenchPg}

#!/usr/bin/env bash
# Sets up a fresh machine, builds Tarnix and starts it with a ready demo data source.
# The demo lives in build/demo: its own copies of the machine's driver and system data-source
# files plus the data source "Tarnix Demo" (a SQLite database). The user's own data sources
# (~/.odbc.ini) are listed beside it and are never written to.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset default
cmake --build --preset default --parallel --target tarnix

demo=$PWD/build/demo
mkdir -p "$demo"
cp /etc/odbcinst.ini "$demo/odbcinst.ini"
if [ ! -f "$demo/demo.db" ]; then
    sqlite3 "$demo/demo.db" < scripts/demo.sql
fi
{
    [ -f /etc/odbc.ini ] && cat /etc/odbc.ini && echo
    printf '[Tarnix Demo]\nDescription = Tarnix demo database (SQLite)\nDriver = SQLite3\nDatabase = %s\nStepAPI = 1\n' "$demo/demo.db"
} > "$demo/odbc.ini"

export ODBCSYSINI=$demo
exec build/app/tarnix "$@"

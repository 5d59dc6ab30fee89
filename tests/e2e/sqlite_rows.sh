#!/usr/bin/env bash
# The real program under Xvfb, driven from outside with keys and clicks as a user drives it:
# picks a SQLite data source, connects, answers the login dialog, types a query, runs it with
# F9, and the rows show in the grid; then it disconnects and closes the frame. A screenshot of
# the rows stays in ARTIFACTS. Afterwards nothing the run wrote holds the password typed.
#   sqlite_rows.sh TARNIX WINDOWCLOSE ARTIFACTS      (run inside xvfb-run)
set -euo pipefail
. "$(dirname "$0")/e2e.sh"

tarnix=${1:?tarnix binary}
windowclose=${2:?windowclose helper}
artifacts=${3:?artifacts folder}
failure_shot=failure.png
password='e2e-Pw-7f3c91'

e2e_start tarnix-e2e
# Only this script's files: the other end-to-end test writes beside them at the same time.
rm -f "$artifacts"/{failure,rows,grid,grid-empty}.png "$artifacts"/std{out,err}.txt

# Polls for a window by its exact name, up to about ten seconds.
window() {
    local id
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
        if [ -n "$id" ]; then echo "$id"; return 0; fi
        sleep 0.1
    done
    return 1
}

gone() {
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

odbc_config "create table staff (id integer, name text);
    insert into staff values (1, 'Ann'), (2, 'Bob'), (3, 'Cyd');"
LD_PRELOAD=$(odbc_preload) \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" \
    "$tarnix" > "$artifacts/stdout.txt" 2> "$artifacts/stderr.txt" &
pid=$!
frame=$(window Tarnix) || fail "no frame"
xdotool windowfocus --sync "$frame" 2>/dev/null || true

grid_colours() {
    import -window root -crop 660x150+20+290 +repage "$artifacts/$1" 2>/dev/null
    convert "$artifacts/$1" -format %k info:
}

click 231 57 # the data-source list opens
xdotool key Down Return
sleep 0.3
click 25 57 # Connect
login=$(window "Database Login") || fail "no login dialog"
xdotool windowfocus --sync "$login" 2>/dev/null || true
xdotool key ctrl+a
xdotool type --delay 20 clerk
xdotool key Tab
xdotool type --delay 20 "$password"
xdotool key Return
gone "Database Login" || fail "the login dialog stayed"

empty=$(grid_colours grid-empty.png)
click 300 150 # into the editor
xdotool type --delay 10 "select id, name from staff order by id"
xdotool key F9
shown=
for _ in $(seq 50); do
    shown=$(grid_colours grid.png)
    [ "$shown" -gt $((empty + 4)) ] && break
    sleep 0.1
done
import -window root -crop 696x480+0+0 +repage "$artifacts/rows.png"
[ "$shown" -gt $((empty + 4)) ] || fail "no rows in the grid ($empty colours before, $shown after)"

click 49 57 # Disconnect
"$windowclose" "$frame"
# Still connected after all, the frame asks first; Yes closes.
if question=$(xdotool search --onlyvisible --name '^Confirm$' 2>/dev/null | head -n 1) \
    && [ -n "$question" ]; then
    xdotool windowfocus --sync "$question" 2>/dev/null || true
    xdotool key y
fi
ended

# The password reached the program through the login dialog only.
if grep -r -a -l -F -e "$password" "$artifacts" "$work" 2>/dev/null; then
    fail "the password was written to the files above"
fi
echo "e2e: rows shown, disconnected and closed; screenshot in $artifacts/rows.png"

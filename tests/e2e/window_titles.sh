#!/usr/bin/env bash
# The real program under Xvfb: each box and dialog carries its own title, exactly, in the
# name the program gives its window (_NET_WM_NAME), with nothing added to it.
#   window_titles.sh TARNIX WINDOWCLOSE ARTIFACTS      (run inside xvfb-run)
set -euo pipefail
. "$(dirname "$0")/e2e.sh"

tarnix=${1:?tarnix binary}
windowclose=${2:?windowclose helper}
artifacts=${3:?artifacts folder}
failure_shot=titles-failure.png

e2e_start tarnix-titles

name_of() {
    xprop -id "$1" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'
}

# Waits for a new visible window whose name begins with $1 (other than the windows listed
# after it) and checks that its whole name is $1; prints its id.
titled() {
    local expected=$1 id
    shift
    for _ in $(seq 100); do
        for id in $(xdotool search --onlyvisible --name "^$expected" 2>/dev/null || true); do
            case " $* " in *" $id "*) continue ;; esac
            local name
            name=$(name_of "$id")
            [ "$name" = "$expected" ] || fail "the window for \"$expected\" is named \"$name\""
            echo "$id"
            return 0
        done
        sleep 0.1
    done
    fail "no window \"$expected\""
}

answer() {
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    xdotool key "$2"
    sleep 0.3
}

odbc_config "create table staff (id integer);"
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0"

# Without the installer library the warning box comes first.
mkdir "$work/nolib"
echo "not a library" > "$work/nolib/libodbcinst.so.2"
LD_LIBRARY_PATH=$work/nolib LD_PRELOAD=libodbc.so.2 "$tarnix" > "$artifacts/titles-1.txt" 2>&1 &
pid=$!
warning=$(titled Warning)
answer "$warning" Return
frame=$(titled Tarnix)
"$windowclose" "$frame"
ended

LD_PRELOAD=$(odbc_preload) "$tarnix" > "$artifacts/titles-2.txt" 2>&1 &
pid=$!
frame=$(titled Tarnix)
xdotool windowfocus --sync "$frame" 2>/dev/null || true

click 25 57 # Connect with no data source picked: the error box
box=$(titled Tarnix "$frame")
answer "$box" Return
click 329 57 # Odbc config
box=$(titled "ODBC Data Source Administrator")
answer "$box" Escape
click 231 57 # the data-source list
xdotool key Down Return
sleep 0.3
click 25 57 # Connect
box=$(titled "Database Login")
answer "$box" Return
click 73 57 # Load SQL file
box=$(titled Open)
answer "$box" Escape
"$windowclose" "$frame"
box=$(titled Confirm)
answer "$box" y
ended
echo "e2e: every title as given"

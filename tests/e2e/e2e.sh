# What the end-to-end scripts share; sourced. The script sets $artifacts, and $failure_shot,
# the screenshot that a failure leaves there; e2e_start sets $work, the run's own folder, and
# $pid, the program's process once the script starts it.

e2e_start() {
    mkdir -p "$artifacts"
    work=$(mktemp -d "/tmp/$1.XXXXXX")
    pid=
    trap e2e_cleanup EXIT
}

e2e_cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; fi
    rm -rf "$work"
}

fail() {
    echo "e2e: $*" >&2
    import -window root "$artifacts/$failure_shot" 2>/dev/null || true
    exit 1
}

# A private ODBC configuration with one SQLite data source, "E2E Staff", on a database that
# the SQL given makes.
odbc_config() {
    cp /etc/odbcinst.ini "$work/odbcinst.ini"
    sqlite3 "$work/staff.db" "$1"
    printf '[E2E Staff]\nDriver = SQLite3\nDatabase = %s\n' "$work/staff.db" > "$work/odbc.ini"
    : > "$work/user-odbc.ini"
    export ODBCSYSINI=$work ODBCINI=$work/user-odbc.ini
}

# unixODBC and the SQLite driver, for LD_PRELOAD: they stay loaded to the end, since their
# caches, still held when the program releases them, would read as leaks under LeakSanitizer.
odbc_preload() {
    local driver
    driver=$(odbcinst -q -d -n SQLite3 | sed -n 's/^Driver *= *//p')
    case $driver in
    /*) ;;
    *) driver=$(ls /usr/lib/*/odbc/"$driver" /usr/lib/odbc/"$driver" 2>/dev/null | head -n 1 || true) ;;
    esac
    echo "libodbcinst.so.2 libodbc.so.2 $driver"
}

# A click at a position in the frame $frame. Without a window manager the frame stands at the
# screen's top left, and the first SQL window fills the top of its client area.
click() {
    xdotool mousemove --window "$frame" "$1" "$2" click 1
    sleep 0.3
}

# Waits for the program to end by itself, with status 0.
ended() {
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "the program did not end"
    local status=0
    wait "$pid" || status=$?
    pid=
    [ "$status" -eq 0 ] || fail "the program ended with $status"
}

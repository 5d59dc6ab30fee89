#!/usr/bin/env bash
# Runs the login test with its temporary files in a folder of its own, then searches the
# test's output and every file it wrote for the passwords it typed.
#   passwords.sh TEST-BINARY
set -uo pipefail
test=${1:?test binary}
export TARNIX_SECRET='Sq;l}Pw-9b1e7c'
export TARNIX_SECRET_PG='Pg-Secret-4e1d05'
dir=$(mktemp -d /tmp/tarnix-passwords.XXXXXX)
chmod 755 "$dir"
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/tmp"
chmod 1777 "$dir/tmp"
TMPDIR=$dir/tmp "$test" > "$dir/stdout.txt" 2> "$dir/stderr.txt"
status=$?
cat "$dir/stdout.txt"
cat "$dir/stderr.txt" >&2
[ "$status" -eq 0 ] || exit "$status"
found=0
for secret in "$TARNIX_SECRET" "$TARNIX_SECRET_PG"; do
    if grep -r -a -l -F -e "$secret" "$dir"; then
        found=1
    fi
done
if [ "$found" -ne 0 ]; then
    echo "passwords: a password was written to the files above" >&2
    exit 1
fi
echo "passwords: none in the output or in $(find "$dir" -type f | wc -l) files written"

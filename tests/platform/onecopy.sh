#!/usr/bin/env bash
# The platform layer is one shared library: no other binary of the program may carry a copy of
# its code (a second guard, title or dialog seam would answer for only half of the program).
#   onecopy.sh PLATFORM_LIBRARY BINARY...
set -euo pipefail
platform=$1
shift
defined() { nm -D --defined-only "$1" | awk '$2 == "T" { print $3 }' | sort -u; }
ours=$(mktemp)
trap 'rm -f "$ours"' EXIT
defined "$platform" | grep -v -E '^_(init|fini)$' > "$ours"
[ -s "$ours" ] || { echo "no symbols found in $platform" >&2; exit 1; }
status=0
for binary in "$@"; do
    copies=$(defined "$binary" | comm -12 "$ours" - || true)
    if [ -n "$copies" ]; then
        echo "$binary carries a copy of the platform layer:" >&2
        echo "$copies" | c++filt | head -n 20 >&2
        status=1
    fi
done
exit $status

#!/usr/bin/env bash
# Sets up a fresh machine, builds Tarnix with its tests and runs every test.
#   scripts/test.sh                 the normal build (build/)
#   TARNIX_SANITIZE=1 scripts/test.sh   AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

if [ "${TARNIX_SANITIZE:-0}" = 1 ]; then
    build=${TARNIX_BUILD_DIR:-build-asan}
    extra=(-DTARNIX_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo)
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}
else
    build=${TARNIX_BUILD_DIR:-build}
    extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi

cmake -S . -B "$build" -G Ninja "${extra[@]}"
cmake --build "$build" --parallel
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"

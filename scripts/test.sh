#!/usr/bin/env bash
# Sets up a fresh machine, builds Tarnix with its tests and runs every test.
#   scripts/test.sh                     the development build (preset default, build/)
#   TARNIX_SANITIZE=1 scripts/test.sh   AddressSanitizer, LeakSanitizer and UBSan (preset asan, build-asan/)
#   TARNIX_WERROR=1 scripts/test.sh     any compiler warning fails the build (CI sets it)
# Further arguments go to ctest, for example -R e2e or -L slow.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

preset=default
if [ "${TARNIX_SANITIZE:-0}" = 1 ]; then
    preset=asan
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}
fi
werror=OFF
[ "${TARNIX_WERROR:-0}" = 1 ] && werror=ON

cmake --preset "$preset" -DTARNIX_WARNINGS_AS_ERRORS=$werror
cmake --build --preset "$preset" --parallel
ctest --preset "$preset" --parallel "$(nproc)" "$@"

#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one for a bounded time.
#   scripts/fuzz.sh              every target for TARNIX_FUZZ_SECONDS (default 20) seconds
#   scripts/fuzz.sh NAME...      only those targets
# Each runs on its seed corpus in fuzz/corpus/NAME; new inputs it finds go to build-fuzz/corpus.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset fuzz
cmake --build --preset fuzz --parallel

seconds=${TARNIX_FUZZ_SECONDS:-20}
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    mapfile -t targets < <(ls fuzz/corpus)
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/fuzz/lsan.supp}
for t in "${targets[@]}"; do
    mkdir -p "build-fuzz/corpus/$t" build-fuzz/artifacts
    echo "== $t ($seconds s)"
    QT_QPA_PLATFORM=offscreen "build-fuzz/fuzz/$t" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="build-fuzz/artifacts/$t-" \
        "build-fuzz/corpus/$t" "fuzz/corpus/$t"
done
echo "fuzzing: ${#targets[@]} targets ran without a failure"

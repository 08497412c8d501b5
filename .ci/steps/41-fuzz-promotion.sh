#!/usr/bin/env bash
# Fuzzes the promotion list parser (clang libFuzzer + ASan + UBSan), 55 s unless FUZZ_SECONDS says,
# from the repository's seeds and the sample promotion replies.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
JOBS="$(nproc 2>/dev/null || echo 4)"
SECONDS_TOTAL="${FUZZ_SECONDS:-55}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$JOBS" --target fuzz_promotion fuzz_seeds
WORK="build/fuzz/fuzz-promotion-corpus"
mkdir -p "$WORK"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
build/fuzz/fuzz/promotion/fuzz_promotion -max_total_time="$SECONDS_TOTAL" -max_len=65536 -timeout=10 \
  -artifact_prefix=build/fuzz/ "$WORK" fuzz/promotion/corpus build/fuzz/fuzz-seeds/promotion

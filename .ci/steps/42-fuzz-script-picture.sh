#!/usr/bin/env bash
# Fuzzes the script reader (from the game's own scripts) and a downloaded picture through the
# engine's picture path (from the built stand-in and sample pictures), clang libFuzzer + ASan +
# UBSan, 20 s each unless FUZZ_SECONDS says.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
JOBS="$(nproc 2>/dev/null || echo 4)"
SECONDS_EACH="${FUZZ_SECONDS:-20}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$JOBS" --target fuzz_script fuzz_picture fuzz_seeds
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
for target in script picture; do
  work="build/fuzz/fuzz-$target-corpus"
  mkdir -p "$work"
  echo "--- fuzz_$target (${SECONDS_EACH} s)"
  "build/fuzz/fuzz/$target/fuzz_$target" -max_total_time="$SECONDS_EACH" -max_len=65536 -timeout=10 \
    -artifact_prefix="build/fuzz/fuzz_$target-" "$work" "build/fuzz/fuzz-seeds/$target"
done

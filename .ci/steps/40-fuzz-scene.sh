#!/usr/bin/env bash
# Fuzzes the scene-file loader and the plist reader (clang libFuzzer + ASan + UBSan), 30 s each,
# from the repository's seeds and every real scene file and plist of the built assets.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
JOBS="$(nproc 2>/dev/null || echo 4)"
SECONDS_EACH="${FUZZ_SECONDS:-30}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$JOBS" --target fuzz_scene fuzz_plist fuzz_seeds
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
for target in scene plist; do
  work="build/fuzz/fuzz-$target-corpus"
  mkdir -p "$work"
  echo "--- fuzz_$target (${SECONDS_EACH} s)"
  "build/fuzz/fuzz/scene/fuzz_$target" -max_total_time="$SECONDS_EACH" -max_len=65536 -timeout=10 \
    -artifact_prefix="build/fuzz/fuzz_$target-" "$work" "fuzz/scene/corpus/$target" "build/fuzz/fuzz-seeds/$target"
done

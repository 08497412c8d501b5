#!/usr/bin/env bash
# Fuzzes side by side (clang libFuzzer + ASan + UBSan), FUZZ_SECONDS each (30 unless said): the
# scene-file loader, the plist reader, the promotion list parser, the script reader and a
# downloaded picture through the engine's picture path. Each starts from the repository's seeds and
# the real inputs gathered from the built assets (fuzz/seeds.cmake). FUZZ_TARGETS picks some of
# them. Each target's output is build/fuzz/fuzz_TARGET.log; a finding is build/fuzz/fuzz_TARGET-crash-*.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
JOBS="$(nproc 2>/dev/null || echo 4)"
SECONDS_EACH="${FUZZ_SECONDS:-30}"
read -r -a TARGETS <<< "${FUZZ_TARGETS:-scene plist promotion script picture}"

binary() {
  case "$1" in
    scene | plist) echo "build/fuzz/fuzz/scene/fuzz_$1" ;;
    *) echo "build/fuzz/fuzz/$1/fuzz_$1" ;;
  esac
}
repository_seeds() {
  case "$1" in
    scene | plist) echo "fuzz/scene/corpus/$1" ;;
    promotion) echo "fuzz/promotion/corpus" ;;
    picture) echo "fuzz/picture/regressions" ;;
  esac
}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$JOBS" --target fuzz_seeds "${TARGETS[@]/#/fuzz_}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

pids=()
for target in "${TARGETS[@]}"; do
  work="build/fuzz/fuzz-$target-corpus"
  mkdir -p "$work"
  # shellcheck disable=SC2046  # no repository seeds: no argument
  "$(binary "$target")" -max_total_time="$SECONDS_EACH" -max_len=65536 -timeout=10 \
    -artifact_prefix="build/fuzz/fuzz_$target-" "$work" $(repository_seeds "$target") \
    "build/fuzz/fuzz-seeds/$target" > "build/fuzz/fuzz_$target.log" 2>&1 &
  pids+=("$!")
done

failed=0
for i in "${!TARGETS[@]}"; do
  target="${TARGETS[$i]}"
  status=ok
  wait "${pids[$i]}" || status=FAILED
  echo "--- fuzz_$target (${SECONDS_EACH} s): $status, $(grep -E '^#[0-9]+' "build/fuzz/fuzz_$target.log" | tail -1 | tr -s ' \t' ' ' | cut -d' ' -f1-4)"
  if [ "$status" != ok ]; then
    failed=1
    tail -n 40 "build/fuzz/fuzz_$target.log"
  fi
done
exit "$failed"

#!/usr/bin/env bash
# The tests with threads of their own under ThreadSanitizer (a race fails the run: exit 66): the
# network, download and store tests, and the shell and level tests, which launch the whole game
# with its worker threads. Only these binaries (and what they link) are built.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
JOBS="$(nproc 2>/dev/null || echo 4)"
# Longest first: they run side by side, one per core. Each level's own tests follow, one binary for
# each folder of tests/levels (as tests/levels/CMakeLists.txt builds them).
TESTS=(engine/services/engine_services_tests promotion/promotion_net_tests engine/net/engine_net_tests
  levels/levels_tests shell/shell_tests engine/audio_sdl/audio_sdl_tests)
for folder in tests/levels/*/; do
  place="$(basename "$folder")"
  TESTS+=("levels/$place/${place}_tests")
done
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$JOBS" --target "${TESTS[@]##*/}"
export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1"
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT
# Each binary's output and exit status go to files of its own, shown in order once all have run.
printf '%s\n' "${TESTS[@]}" | xargs -P "$JOBS" -I{} sh -c \
  'name=$(echo "$1" | tr / _); "build/tsan/tests/$1" --gtest_brief=1 >"$2/$name.log" 2>&1; echo $? >"$2/$name.rc"' \
  _ {} "$OUT"
status=0
for t in "${TESTS[@]}"; do
  name="$(echo "$t" | tr / _)"
  echo "--- $t"
  cat "$OUT/$name.log"
  rc="$(cat "$OUT/$name.rc" 2>/dev/null || echo 127)"
  if [ "$rc" != 0 ]; then
    echo "--- $t failed (exit $rc)"
    status=1
  fi
done
exit "$status"

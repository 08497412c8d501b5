#!/usr/bin/env bash
# A plain build, configured as someone new to the project would (no preset, the default generator,
# Release), must build even where the compiler warns: only the presets and CI fail on a warning.
# GCC 12 at -O3 reports -Wrestrict, a false positive, on string concatenation in the sources below;
# they are compiled here, so that a plain build that stops on a warning fails this step.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
BUILD=build/plain-release
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
if ! grep -qx 'GAME_WARNINGS_AS_ERRORS:BOOL=OFF' "$BUILD/CMakeCache.txt"; then
  echo "a plain build treats warnings as errors" >&2
  exit 1
fi
# The presets keep failing on a warning (the suite's build, run before this step, is one of them).
if [ -f build/default/CMakeCache.txt ] && ! grep -qx 'GAME_WARNINGS_AS_ERRORS:BOOL=ON' build/default/CMakeCache.txt; then
  echo "the default preset no longer treats warnings as errors" >&2
  exit 1
fi
log="$BUILD/objects.log"
# Compiled afresh each time, so that a second run sees the warnings too.
rm -f "$BUILD"/CMakeFiles/gamelib.dir/{shell/Coins,levels/GamePlaySceneLevel4}.cpp.o \
  "$BUILD"/tests/engine/services/CMakeFiles/engine_services_tests.dir/store{,_queue}_test.cpp.o
if ! { make -C "$BUILD" -j "$(nproc 2>/dev/null || echo 4)" shell/Coins.cpp.o levels/GamePlaySceneLevel4.cpp.o &&
  make -C "$BUILD/tests/engine/services" store_test.cpp.o store_queue_test.cpp.o; } >"$log" 2>&1; then
  cat "$log"
  echo "a plain Release build stopped" >&2
  exit 1
fi
echo "a plain Release build compiles where the compiler warns ($(grep -c 'warning:' "$log") warnings)"

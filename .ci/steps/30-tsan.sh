#!/usr/bin/env bash
# The tests with threads of their own under ThreadSanitizer (a race fails the run: exit 66): the
# network, download and store tests, and the shell and level tests, which launch the whole game
# with its worker threads. Only these binaries (and what they link) are built.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
JOBS="$(nproc 2>/dev/null || echo 4)"
TESTS=(engine/net/engine_net_tests promotion/promotion_net_tests engine/audio_sdl/audio_sdl_tests
  engine/services/engine_services_tests shell/shell_tests levels/levels_tests levels/room/room_tests
  levels/kitchen/kitchen_tests levels/washroom/washroom_tests levels/garden/garden_tests)
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$JOBS" --target "${TESTS[@]##*/}"
export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1"
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
for t in "${TESTS[@]}"; do
  echo "--- $t"
  "build/tsan/tests/$t" --gtest_brief=1
done

#!/usr/bin/env bash
# The network, download and store tests under ThreadSanitizer (a race fails the run: exit 66).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
JOBS="$(nproc 2>/dev/null || echo 4)"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$JOBS" --target net_tests engine_services_tests
export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1"
export SDL_AUDIODRIVER=dummy
for t in build/tsan/tests/net/net_tests build/tsan/tests/engine_services/engine_services_tests; do
  echo "--- $t"
  "$t" --gtest_brief=1
done

#!/usr/bin/env bash
# A seeded random player over the whole game under ASan + UBSan: 200,000 taps, drags, rubs, back keys
# and waits from launch, blind ones mixed with ones aimed at the armed targets. Every level's
# level-end popup must be reached. The seed is printed; a failure is replayed with the same seed:
#   build/asan/tests/shell/shell_monkey --events 200000 --seed SEED --every-level-end
set -euo pipefail
REPO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$REPO_ROOT"
JOBS="$(nproc 2>/dev/null || echo 4)"
SEED="${MONKEY_SEED:-2027}"
EVENTS="${MONKEY_EVENTS:-200000}"

cmake --preset asan >/dev/null
cmake --build --preset asan -j "$JOBS" --target shell_monkey

export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$REPO_ROOT/.ci/lsan.supp:print_suppressions=0"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
build/asan/tests/shell/shell_monkey --events "$EVENTS" --seed "$SEED" --every-level-end

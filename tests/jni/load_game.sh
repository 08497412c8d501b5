#!/usr/bin/env bash
# java JAR LIBDIR MODE CXX: runs Java loading libgame.so and checks that the game's entry point ran.
set -uo pipefail
JAVA="$1" JAR="$2" LIBDIR="$3" MODE="$4" CXX="$5"
case "$MODE" in
  asan)
    # Java is not built with ASan: the runtime has to come first.
    export LD_PRELOAD="$("$CXX" -print-file-name=libasan.so)"
    export ASAN_OPTIONS="handle_segv=0:allow_user_segv_handler=1:detect_leaks=0"
    ;;
  tsan)
    echo "skipped: a ThreadSanitizer library cannot be loaded into an uninstrumented Java VM"
    exit 77
    ;;
esac
out="$("$JAVA" -Xshare:off -Djava.library.path="$LIBDIR" -cp "$JAR" jnitest.LoadGame 2>&1)"
status=$?
echo "$out" | tail -20
[ $status -eq 0 ] || { echo "java exited with $status"; exit 1; }
grep -q '^D/main: app_native_init' <<<"$out" || { echo "the entry point's log line is missing"; exit 1; }
grep -q '^library loaded$' <<<"$out" || { echo "loadLibrary did not return"; exit 1; }
echo "entry point ran"

#!/usr/bin/env bash
# game_cli.sh GAME: the desktop game's command line as a maintainer meets it: exit statuses, the
# script line named on a failure, and a window's store kept in the per-user folder.
set -uo pipefail
GAME="$1"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
FAILURES=0

fail() {
  echo "FAIL: $*"
  FAILURES=$((FAILURES + 1))
}

# expect_run NAME STATUS TEXT ARGS...: the game exits with STATUS and prints TEXT (stdout or stderr).
expect_run() {
  local name="$1" status="$2" text="$3"
  shift 3
  local out got
  out="$("$GAME" "$@" 2>&1)"
  got=$?
  [ "$got" -eq "$status" ] || fail "$name: exit status $got, expected $status"$'\n'"$out"
  grep -qF -- "$text" <<<"$out" || fail "$name: no '$text' in"$'\n'"$out"
}

printf 'frames 2\nexpect store neverWrittenKey -\n' >"$WORK/passes.script"
printf 'frames 1\n# the check below fails\nexpect store neverWrittenKey true\n' >"$WORK/fails.script"
printf 'wait 0.1\nfly away\n' >"$WORK/unknown.script"

expect_run help 0 "usage: game" --help
expect_run unknown_option 2 "unknown option --bogus" --bogus
expect_run missing_value 2 "--data needs a value" --headless --data
expect_run passing_script 0 "" --headless --script "$WORK/passes.script"
expect_run failed_check 1 "$WORK/fails.script:3: expected store neverWrittenKey = true" \
  --headless --script "$WORK/fails.script"
expect_run unknown_command 1 "$WORK/unknown.script:2: unknown command 'fly'" --headless --script "$WORK/unknown.script"
# The promotion server's address: the environment overrides the build default, the flag both.
printf 'sync network 3\n' >"$WORK/sync.script"
GAME_PROMOTION_URL=http://127.0.0.1:9 expect_run promotion_from_environment 0 \
  "GET http://127.0.0.1:9/mobileGameAd.xml failed" --headless --script "$WORK/sync.script"
out="$(GAME_PROMOTION_URL=http://127.0.0.1:7 "$GAME" --headless --promotion http://127.0.0.1:9 \
  --script "$WORK/sync.script" 2>&1)"
grep -qF "GET http://127.0.0.1:9/mobileGameAd2.xml failed" <<<"$out" && ! grep -qF "127.0.0.1:7/" <<<"$out" ||
  fail "promotion_flag_first: the flag did not win over the environment"$'\n'"$out"
expect_run missing_script 1 "no-such.script" --headless --script "$WORK/no-such.script"

# A player's window: the store lives in the per-user folder and outlives the game. SDL turns
# SIGTERM into a quit, which ends the window's loop as closing it would.
export XDG_DATA_HOME="$WORK/xdg"
"$GAME" >"$WORK/window.log" 2>&1 &
pid=$!
store="$XDG_DATA_HOME/quillmoor-spark/UserDefault.sqlite"
for _ in $(seq 100); do
  [ -s "$store" ] && break
  sleep 0.1
done
sleep 0.5
kill -TERM "$pid"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "window: exit status $status"$'\n'"$(tail -5 "$WORK/window.log")"
[ -s "$store" ] || fail "window: no store in the per-user folder after the game ended"
grep -qa "exitVisible" "$store" || fail "window: the launch flags are not in the kept store"

[ "$FAILURES" -eq 0 ] && echo "game command line: ok"
exit $((FAILURES > 0))

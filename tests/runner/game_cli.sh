#!/usr/bin/env bash
# game_cli.sh GAME RESOURCES: the desktop game's command line as a maintainer meets it: exit
# statuses, the script line named on a failure, what the console shows, and a window's store kept in
# the per-user folder.
set -uo pipefail
GAME="$1"
RESOURCES="$2"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
FAILURES=0

fail() {
  echo "FAIL: $*"
  FAILURES=$((FAILURES + 1))
}

# expect_run NAME STATUS TEXT ARGS...: the game exits with STATUS and prints TEXT (stdout or stderr).
# LAUNCH, when set, is a command the game is started through.
expect_run() {
  local name="$1" status="$2" text="$3"
  shift 3
  local out got
  out="$(${LAUNCH:-} "$GAME" "$@" 2>&1)"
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
  "GET http://127.0.0.1:9/mobileGameAd.xml failed" --headless --log debug --script "$WORK/sync.script"
out="$(GAME_PROMOTION_URL=http://127.0.0.1:7 "$GAME" --headless --promotion http://127.0.0.1:9 --log debug \
  --script "$WORK/sync.script" 2>&1)"
grep -qF "GET http://127.0.0.1:9/mobileGameAd2.xml failed" <<<"$out" && ! grep -qF "127.0.0.1:7/" <<<"$out" ||
  fail "promotion_flag_first: the flag did not win over the environment"$'\n'"$out"
expect_run missing_script 1 "no-such.script" --headless --script "$WORK/no-such.script"

# Hostile scripts stop at once, the file and line named, with the status of a bad line (never an
# abort), in bounded memory: an address-space limit, or under AddressSanitizer (which reserves
# terabytes up front) its own limit. The include bomb is eight files of twelve lines, 12^7 commands.
if ldd "$GAME" | grep libasan >/dev/null; then
  bounded() { ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}hard_rss_limit_mb=600" "$@"; }
else
  bounded() { (ulimit -v 300000 && exec "$@"); }
fi
H="$WORK/hostile"
mkdir -p "$H/folder"
for i in 0 1 2 3 4 5 6; do
  for _ in $(seq 12); do echo "include f$((i + 1)).script"; done >"$H/f$i.script"
done
for _ in $(seq 12); do echo "wait 0.1"; done >"$H/f7.script"
printf 'wait 1\ninclude /dev/zero\n' >"$H/zero.script"
printf 'include folder\n' >"$H/folder.script"
head -c 8400000 /dev/zero | tr '\0' '#' >"$H/large.script"
printf 'frames 2592001\n' >"$H/frames.script"
LAUNCH=bounded expect_run include_bomb 1 "grows past 100000 commands" --headless --script "$H/f0.script"
LAUNCH=bounded expect_run zero_script 1 "/dev/zero:0: cannot read script /dev/zero: a device, not a file" \
  --headless --script /dev/zero
LAUNCH=bounded expect_run zero_included 1 "zero.script:2: include: cannot read /dev/zero: a device, not a file" \
  --headless --script "$H/zero.script"
expect_run folder_script 1 "cannot read script $H/folder: a folder, not a file" --headless --script "$H/folder"
expect_run folder_included 1 "folder.script:1: include: cannot read $H/folder: a folder, not a file" \
  --headless --script "$H/folder.script"
expect_run large_script 1 "large.script:0: cannot read script $H/large.script: larger than 8 MiB" \
  --headless --script "$H/large.script"
expect_run frames_past_a_day 1 "frames.script:1: frames must be a whole number of 0 to 2592000" \
  --headless --script "$H/frames.script"

# The console: warnings and errors by default, every line at debug; scripts see every line anyway.
printf 'sync network 3\nexpect log D/game: 11.1\n' >"$WORK/quiet.script"
out="$(GAME_PROMOTION_URL=http://127.0.0.1:9 "$GAME" --headless --script "$WORK/quiet.script" 2>&1)"
[ $? -eq 0 ] || fail "quiet_console: the script did not pass"$'\n'"$out"
grep -q "^D/\|^I/\|^E/engine: JNI\|^E/engine: HTTP" <<<"$out" && fail "quiet_console: noise by default"$'\n'"$out"
grep -qF "no promotion server answers" <<<"$out" || fail "quiet_console: the missing server is not said"$'\n'"$out"
[ "$(grep -c "" <<<"$out")" -le 3 ] || fail "quiet_console: more than 3 lines"$'\n'"$out"
GAME_LOG=debug expect_run log_from_environment 0 "D/game: 11.1" --headless --script "$WORK/passes.script"
GAME_LOG=debug expect_run log_flag_first 0 "" --headless --log error --script "$WORK/passes.script"
out="$(GAME_LOG=debug "$GAME" --headless --log error --script "$WORK/passes.script" 2>&1)"
grep -q "^D/" <<<"$out" && fail "log_flag_first: --log error still prints debug lines"$'\n'"$out"
expect_run bad_log_level 2 'unknown log level "loud"' --log loud
GAME_LOG=loud expect_run bad_log_environment 2 'GAME_LOG: unknown log level "loud"' --help

# Edges: a screenshot name that is not .png, the asset folder named relative or missing, a run given
# its own writable folder leaving the per-user one alone.
expect_run screenshot_not_png 2 "--screenshot: the file must end in .png" --headless --screenshot "$WORK/out.jpg"
[ -e "$WORK/out.jpg" ] && fail "screenshot_not_png: a file was written"
mkdir -p "$WORK/cwd" && ln -s "$RESOURCES" "$WORK/cwd/assets"
out="$(cd "$WORK/cwd" && "$GAME" --headless --resources assets --script "$WORK/passes.script" 2>&1)"
[ $? -eq 0 ] || fail "relative_resources: the run failed"$'\n'"$out"
expect_run missing_resources 2 "--resources $WORK/nowhere: no such folder" --headless --resources "$WORK/nowhere"
touch "$WORK/not-a-folder"
out="$(XDG_DATA_HOME="$WORK/not-a-folder/xdg" "$GAME" --headless --log debug --data "$WORK/own-data" \
  --script "$WORK/passes.script" 2>&1)"
grep -qF "writable folder" <<<"$out" && fail "own_data_folder: the per-user folder was tried"$'\n'"$out"
[ -d "$WORK/own-data" ] || fail "own_data_folder: the given folder was not used"

# A damaged banner scene file: a script stops at the first missing node; a lenient run, as a
# player's, plays on, and the banner counts as closed so that a level can be entered.
mkdir -p "$WORK/damaged/promotion"
for entry in "$RESOURCES"/* "$RESOURCES"/.[a-z]*; do
  [ "$(basename "$entry")" = promotion ] || ln -s "$entry" "$WORK/damaged/"
done
for entry in "$RESOURCES"/promotion/*; do ln -s "$entry" "$WORK/damaged/promotion/"; done
rm "$WORK/damaged/promotion/BigBannerland.csb"
echo "not a scene file" >"$WORK/damaged/promotion/BigBannerland.csb"
printf 'wait 5\ntap okButton\nwait 2\ntap playBtn\nwait 3\nexpect store BigBannerCross true\ntap select1\nwait 2\nexpect scene GamePlaySceneLevel1\n' \
  >"$WORK/level.script"
expect_run damaged_banner_strict 1 "promotion/BigBannerland.csb" --headless --resources "$WORK/damaged" \
  --script "$WORK/level.script"
expect_run damaged_banner_lenient 0 "the banner has no close button" --headless --lenient \
  --resources "$WORK/damaged" --script "$WORK/level.script"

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

#!/usr/bin/env bash
# missing_asset_cli.sh GAME RESOURCES: a script played on assets with one packaged file missing.
# Headless, the run stops at the script line that met it, naming the file, with exit status 1;
# with --lenient the console shows one warn line naming it and play goes on, but a missing sound
# is no sound played.
set -uo pipefail
GAME="$1"
RESOURCES="$(cd "$2" && pwd)"  # links point at it from elsewhere
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy GAME_PROMOTION_URL=http://127.0.0.1:9
FAILURES=0

fail() {
  echo "FAIL: $*"
  FAILURES=$((FAILURES + 1))
}

# link_all_but FROM TO PATH: every entry of FROM linked into TO but the first step of PATH, whose
# folder is made anew and filled the same way, down to the file itself, which is left out.
link_all_but() {
  local from="$1" to="$2" left="$3" first="${3%%/*}" entry
  mkdir -p "$to"
  for entry in "$from"/* "$from"/.[!.]*; do
    [ -e "$entry" ] || continue
    [ "$(basename "$entry")" = "$first" ] || ln -s "$entry" "$to/"
  done
  [ "$left" = "$first" ] || link_all_but "$from/$first" "$to/$first" "${left#*/}"
}

# without FILE: the built assets without FILE; prints their folder.
without() {
  local root="$WORK/without-${1//\//_}"
  link_all_but "$RESOURCES" "$root" "$1"
  echo "$root"
}

# The menu, its cookie notice acknowledged, play: the selection, whose entry sound is checked.
cat >"$WORK/play.script" <<'EOF'
wait 4.5
expect scene MainMenu
wait 3
tap okButton
wait 1.1
tap playBtn
wait 2.1
expect scene GamePlaySceneSelection
expect sound sounds/selection.mp3
EOF

# expect_run NAME STATUS TEXT ARGS...: the game exits with STATUS and prints TEXT exactly once.
expect_run() {
  local name="$1" status="$2" text="$3"
  shift 3
  local out got
  out="$("$GAME" --headless --script "$WORK/play.script" "$@" 2>&1)"
  got=$?
  [ "$got" -eq "$status" ] || fail "$name: exit status $got, expected $status"$'\n'"$out"
  [ "$(grep -cxF -- "$text" <<<"$out")" -eq 1 ] || fail "$name: not one line '$text' in"$'\n'"$out"
}

picture="$(without soundOn.png)"
expect_run picture_strict 1 "$WORK/play.script:1: picture \"soundOn.png\" is not found in the search path" \
  --resources "$picture"
expect_run picture_lenient 0 'W/engine: picture "soundOn.png" is not found in the search path' \
  --resources "$picture" --lenient

sound="$(without sounds/selection.mp3)"
expect_run sound_strict 1 "$WORK/play.script:6: sound \"sounds/selection.mp3\" is not found in the search path" \
  --resources "$sound"
expect_run sound_lenient 1 "$WORK/play.script:9: no sound containing 'sounds/selection.mp3' played since the last sound check" \
  --resources "$sound" --lenient
out="$("$GAME" --headless --script "$WORK/play.script" --resources "$sound" --lenient 2>&1)"
[ "$(grep -c 'W/engine: sound "sounds/selection.mp3" is not found in the search path' <<<"$out")" -eq 1 ] ||
  fail "sound_lenient: not one warn line naming the sound"$'\n'"$out"

[ "$FAILURES" -eq 0 ] && echo "missing assets on the command line: ok"
exit $((FAILURES > 0))

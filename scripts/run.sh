#!/usr/bin/env bash
# Sets the machine up, builds the game and starts it: in a window when there is a display,
# otherwise headless, playing the full-game script and keeping its screenshots.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

have_display() {
  if [ -n "${WAYLAND_DISPLAY:-}" ]; then
    return 0
  fi
  [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1
}

# The sample promotion content server fills the banner and the more-games page; the game plays on
# without it, so a port already taken only means the lists come from whoever holds it.
start_promotion_server() {
  local server="$(preset_dir default)/tools/promo_server/promo_server"
  "$server" --port 8765 --root "$REPO_ROOT/Resources/promo-sample" >/dev/null 2>&1 &
  PROMO_PID=$!
  trap 'kill "$PROMO_PID" 2>/dev/null || true' EXIT
  # The launch asks for both lists at once: give the server a moment to listen first.
  local tries
  for tries in $(seq 50); do
    (exec 3<>/dev/tcp/127.0.0.1/8765) 2>/dev/null && return 0
    kill -0 "$PROMO_PID" 2>/dev/null || return 0
    sleep 0.05
  done
}

ensure_packages
configure_and_build default game promo_server
GAME="$(preset_dir default)/desktop/game/game"
start_promotion_server

if have_display; then
  "$GAME" "$@"
  exit $?
fi

SHOTS="$REPO_ROOT/build/full-game-screenshots"
mkdir -p "$SHOTS"
echo "No display found: playing scripts/full-game.script headless."
echo "Screenshots go to $SHOTS"
cd "$SHOTS"
"$GAME" --headless --script "$REPO_ROOT/scripts/full-game.script" --screenshot "$SHOTS/final.png" "$@"

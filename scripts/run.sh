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

ensure_packages
configure_and_build default game
GAME="$(preset_dir default)/desktop/game/game"

if have_display; then
  exec "$GAME" "$@"
fi

SHOTS="$REPO_ROOT/build/full-game-screenshots"
mkdir -p "$SHOTS"
echo "No display found: playing scripts/full-game.script headless."
echo "Screenshots go to $SHOTS"
cd "$SHOTS"
exec "$GAME" --headless --script "$REPO_ROOT/scripts/full-game.script" --screenshot "$SHOTS/final.png" "$@"

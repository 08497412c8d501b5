#!/usr/bin/env bash
# hostile_picture.sh GAME PROMO_SERVER SAMPLE_DIR SCRIPT: the full game against a promotion server
# whose banner picture is 111 bytes claiming 18000 x 18000 pixels, with 1.5 GB of address space:
# the game plays on, the banner keeps its stand-in, and the picture is named once in the log.
set -uo pipefail
GAME="$1" SERVER="$2" SAMPLE="$3" SCRIPT="$4"
WORK="$(mktemp -d)"
SERVER_PID=""
trap '[ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null; rm -rf "$WORK"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

cp -r "$SAMPLE" "$WORK/promo"
# PNG signature, IHDR 18000 x 18000 RGB 8-bit, a few bytes of IDAT, IEND: 111 bytes.
{
  printf '\x89PNG\r\n\x1a\n'
  printf '\x00\x00\x00\x0dIHDR\x00\x00\x46\x50\x00\x00\x46\x50\x08\x02\x00\x00\x00\x00\x00\x00\x00'
  printf '\x00\x00\x00\x36IDAT'
  head -c 54 /dev/zero
  printf '\x00\x00\x00\x00'
  printf '\x00\x00\x00\x00IEND\xae\x42\x60\x82'
} >"$WORK/promo/images/banner_landscape.jpg"
[ "$(stat -c %s "$WORK/promo/images/banner_landscape.jpg")" -eq 111 ] || { echo "FAIL: the picture is not 111 bytes"; exit 1; }

PORT=$((20000 + $$ % 20000))
"$SERVER" --port "$PORT" --root "$WORK/promo" >/dev/null 2>&1 &
SERVER_PID=$!
for _ in $(seq 50); do
  (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null && break
  sleep 0.05
done

# AddressSanitizer reserves terabytes of address space up front: there its allocator holds the limit.
# (grep reads all of ldd's output: with -q it could stop early and fail the pipe under pipefail.)
if ldd "$GAME" | grep libasan >/dev/null; then
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}max_allocation_size_mb=1500:hard_rss_limit_mb=1500"
  limit_memory() { :; }
else
  limit_memory() { ulimit -v 1500000; }
fi

cd "$WORK"
out="$( (limit_memory; GAME_PROMOTION_URL="http://127.0.0.1:$PORT" "$GAME" --headless --script "$SCRIPT") 2>&1)"
status=$?
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status"; tail -20 <<<"$out"; exit 1; }
lines="$(grep -c 'gameName1.jpg": the picture.s data is damaged (its header claims 18000x18000 pixels' <<<"$out")"
[ "$lines" -eq 1 ] || { echo "FAIL: $lines log lines name the refused picture"; grep -i picture <<<"$out"; exit 1; }
echo "ok"

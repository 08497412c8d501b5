#!/usr/bin/env bash
# Makes the stand-in sounds listed in Resources/sounds/*.txt into Resources/files/<name>.
# Run by hand after editing a manifest (needs sox, lame, espeak-ng); commit the manifest and the
# ".mp3" files it made. The same manifests give the same files again (sox runs repeatable).
#
#   tools/make_sounds.sh            all manifests
#   tools/make_sounds.sh levels     only Resources/sounds/levels.txt
#
# Manifest lines: <runtime name> <kind> <parameters>   ('#' starts a comment)
#   tone  <hz> <seconds>     a plain beep
#   chime <hz> <seconds>     three rising notes from <hz>
#   noise <seconds>          brown noise (scrubbing, spraying; loops well)
#   music <hz> <seconds>     a calm plucked arpeggio from <hz>, for looping background music
#   say   <words...>         the words spoken (espeak-ng)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
manifests="$root/Resources/sounds"
out="$root/Resources/files"
for tool in sox lame espeak-ng; do
  command -v "$tool" >/dev/null || { echo "make_sounds: $tool is missing" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

note() {  # note <hz> <seconds> <file>
  sox -R -n -r 44100 -c 1 "$3" synth "$2" sine "$1" fade q 0.01 "$2" 0.04 vol 0.7
}

make_wav() {  # make_wav <kind> <wav> <parameters...>
  local kind="$1" wav="$2"
  shift 2
  case "$kind" in
    tone) note "$1" "$2" "$wav" ;;
    chime)
      local d
      d="$(awk -v s="$2" 'BEGIN { printf "%.3f", s / 3 }')"
      note "$1" "$d" "$work/c1.wav"
      note "$(awk -v f="$1" 'BEGIN { print f * 1.25 }')" "$d" "$work/c2.wav"
      note "$(awk -v f="$1" 'BEGIN { print f * 1.5 }')" "$d" "$work/c3.wav"
      sox "$work/c1.wav" "$work/c2.wav" "$work/c3.wav" "$wav" ;;
    noise) sox -R -n -r 44100 -c 1 "$wav" synth "$1" brownnoise fade q 0.05 "$1" 0.05 vol 0.5 ;;
    music)
      local parts=() i
      for ratio in 1 1.25 1.5 2 1.5 1.25; do
        i=${#parts[@]}
        sox -R -n -r 44100 -c 1 "$work/m$i.wav" synth 0.5 pluck "$(awk -v f="$1" -v r="$ratio" 'BEGIN { print f * r }')" vol 0.6
        parts+=("$work/m$i.wav")
      done
      sox "${parts[@]}" "$work/bar.wav"
      local repeats
      repeats="$(awk -v s="$2" 'BEGIN { print int(s / 3) }')"
      sox "$work/bar.wav" "$wav" repeat "$repeats" trim 0 "$2" ;;
    say) espeak-ng -s 150 -w "$wav" "$*" ;;
    *) echo "make_sounds: unknown kind \"$kind\"" >&2; return 1 ;;
  esac
}

if [ $# -gt 0 ]; then
  files=()
  for area in "$@"; do files+=("$manifests/$area.txt"); done
else
  files=("$manifests"/*.txt)
fi

declare -A seen
# Every manifest is checked for clashes, even when only some are made.
for manifest in "$manifests"/*.txt; do
  while read -r name _; do
    [ -z "$name" ] && continue
    if [ -n "${seen[$name]:-}" ]; then
      echo "make_sounds: $name is listed in ${seen[$name]} and $(basename "$manifest")" >&2
      exit 1
    fi
    seen[$name]="$(basename "$manifest")"
  done < <(sed -e 's/#.*//' "$manifest")
done

count=0
for manifest in "${files[@]}"; do
  while read -r name kind params; do
    [ -z "$name" ] && continue
    # shellcheck disable=SC2086
    make_wav "$kind" "$work/sound.wav" $params
    mkdir -p "$(dirname "$out/$name")"
    lame --quiet --noreplaygain -b 96 -m m "$work/sound.wav" "$out/$name"
    count=$((count + 1))
  done < <(sed -e 's/#.*//' "$manifest")
done
echo "make_sounds: $count sounds made under Resources/files/"

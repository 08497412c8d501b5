#!/usr/bin/env bash
# Fast checks of the tree itself, no build needed:
# - the committed level scenes are what their generators (Resources/scenes-src/*.py) write today:
#   each generator runs on a copy of the sources and its output must match Resources/scenes/;
# - nothing outside engine/ includes the engine's private headers (engine/src/...): the rest of the
#   game sees the engine through engine/include only.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

failed=0
copy="$(mktemp -d)"
trap 'rm -rf "$copy"' EXIT

mkdir -p "$copy/Resources"
cp -R Resources/scenes Resources/scenes-src "$copy/Resources/"
for generator in "$copy"/Resources/scenes-src/*.py; do
  if ! python3 -B "$generator"; then
    echo "scene generator failed: Resources/scenes-src/$(basename "$generator")"
    failed=1
  fi
done
if ! diff -r Resources/scenes "$copy/Resources/scenes"; then
  echo "Resources/scenes/ differs from what Resources/scenes-src/ generates: rerun the generators and commit"
  failed=1
else
  echo "generated scenes agree with their sources"
fi

if git grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^">]*/)?engine/src/' -- ':!engine/'; then
  echo "the files above include engine/src/ from outside engine/: use a header of engine/include"
  failed=1
else
  echo "nothing outside engine/ includes engine/src/"
fi
exit "$failed"

#!/usr/bin/env bash
# The setup scripts must at least parse; other steps (TSan, fuzzing) sit beside this one.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
for f in scripts/*.sh .ci/run .ci/steps/*.sh; do
  bash -n "$f"
done
echo "shell scripts parse"

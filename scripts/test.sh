#!/usr/bin/env bash
# Sets the machine up, builds the default preset and runs every test.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages
configure_and_build default
cd "$REPO_ROOT"
ctest --preset default -j "$(build_jobs)" "$@"

#!/usr/bin/env bash
# Installs what is missing, builds a Release build and starts Nimbra.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
exec build/release/nimbra "$@"

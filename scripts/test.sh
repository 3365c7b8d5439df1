#!/usr/bin/env bash
# Installs what is missing (build and test tools), builds, and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests
ctest --preset release -j "$(nproc)"

#!/usr/bin/env bash
# Installs what is missing (build and test tools), builds, and runs the whole test suite:
# every test of the Release build, then the random-event test again in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer over 200,000 events; last the Windows release,
# cross-built (the first run on a machine also builds Qt for Windows, about 20 minutes on
# 8 cores) and run under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests
ctest --preset release -j "$(nproc)"

cmake --preset asan >/dev/null
cmake --build --preset asan --target tst_monkey -j "$(nproc)"
MONKEY_EVENTS=${MONKEY_EVENTS:-200000} \
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --preset asan -R '^tst_monkey$'

scripts/windows.sh --tests
bash tests/wine_windows.sh build/windows build/release/nimbra build/wine-test

#!/usr/bin/env bash
# Installs what is missing (build and test tools), builds, and runs the whole test suite.
#
# First the Linux suite, always in full: every test of the Release build, then the
# random-event test again in a build with AddressSanitizer and UndefinedBehaviorSanitizer over
# 200,000 events. A red Linux test fails the run.
#
# Then the Debian source package, always in full (under 2 minutes on 8 cores, most of it the
# package's own build): dpkg-buildpackage, lintian, the same contents as CPack's package, and
# autopkgtest against the package installed on this machine, which is removed afterwards
# (tests/debian_package.sh). A failure there fails the run, after the cross parts have run.
#
# Then the cross parts, each with a Qt of its own built once per machine and cached outside
# the clone: Windows (cross-built, run under Wine) and the web (WebAssembly, run in headless
# Chromium). A part whose Qt is cached runs in full. A part whose Qt is not is built within
# what is left of the budget — NIMBRA_TEST_BUDGET minutes from the start of this script,
# 75 by default; 0 builds none — and runs in full if its Qt is finished in time; otherwise the
# build stops, keeps what it made for the next run, and the part is SKIPPED with one line
# that says how far it got, without failing the run. Whatever fails in a part that ran fails
# the run.
set -euo pipefail
cd "$(dirname "$0")/.."
budget=${NIMBRA_TEST_BUDGET:-75}
[[ $budget =~ ^[0-9]+$ ]] || { echo "test.sh: NIMBRA_TEST_BUDGET must be a whole number of minutes, not '$budget'" >&2; exit 2; }
# The deadline is handed to the cross parts' Qt builds alone (below): a Linux test that
# inherited it would find its own builds cut short once the budget is spent.
deadline=$(( $(date +%s) + budget * 60 ))
unset NIMBRA_QT_DEADLINE

scripts/setup.sh --tests
ctest --preset release -j "$(nproc)"

cmake --preset asan >/dev/null
cmake --build --preset asan --target tst_monkey -j "$(nproc)"
MONKEY_EVENTS=${MONKEY_EVENTS:-200000} \
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --preset asan -R '^tst_monkey$'

failed=0
deb_start=$SECONDS
if bash tests/debian_package.sh build/debian build/release; then
  debian="Debian source package: ran in full ($(( (SECONDS - deb_start) / 60 )) min $(( (SECONDS - deb_start) % 60 )) s)"
else
  debian="Debian source package: FAILED (tests/debian_package.sh, logs in build/debian)"; failed=1
fi

source scripts/lib_qtbuild.sh
NIMBRA_QT_DEADLINE=$deadline qtbuild_part Windows 14 scripts/windows.sh --tests -- \
  bash -c 'bash tests/wine_windows.sh build/windows build/release/nimbra build/wine-test &&
           bash tests/wine_msi.sh build/windows build/wine-msi' || failed=1
NIMBRA_QT_DEADLINE=$deadline qtbuild_part Web 10 scripts/web.sh --tests -- bash -c \
  'bash tests/web_chromium.sh build/web build/web-test build/release/nimbra build/web-shots &&
   bash tests/web_speech.sh build/web-test build/web-speech' || failed=1

echo
echo "== Linux: ran in full"
echo "== $debian"
printf '== %s\n' "${QTBUILD_SUMMARY[@]}"
exit "$failed"

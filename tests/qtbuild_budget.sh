#!/usr/bin/env bash
# The budgeted, resumable Qt build, with a stand-in for Qt: a "configure" step, a Ninja-like
# step that makes one object at a time and skips those already made, and an "install" step.
set -euo pipefail
# Every deadline and pace below is set here, case by case: nothing is taken from the run that
# started this test (scripts/test.sh's own budget may well be spent by now).
unset NIMBRA_QT_DEADLINE OBJ_SECONDS
root=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
N=40 # objects the stand-in makes; 0.5 s each in a short run, which then has 6 s for 20 s of work
# A run whose budget ends part-way through the objects. The first object comes at once, so even
# a start slowed by a busy machine leaves something made; two runs never make all forty.
short_run() { NIMBRA_QT_DEADLINE=$(( $(date +%s) + 6 )) OBJ_SECONDS=0.5 "$tmp/build.sh"; }
fail() { echo "FAIL: $*" >&2; exit 1; }

cat >"$tmp/fake_ninja.sh" <<'SH'
#!/usr/bin/env bash
# fake_ninja.sh DIR N SECONDS: N objects, the first at once and then one every SECONDS,
# counted as Ninja counts them (only those still to make); fails while DIR/poison exists.
set -eu
[[ ! -e $1/poison ]] || { echo "poisoned build folder" >&2; exit 1; }
mkdir -p "$1"
left=0
for ((i = 1; i <= $2; i++)); do [[ -e $1/obj$i ]] || left=$((left + 1)); done
n=0
for ((i = 1; i <= $2; i++)); do
  [[ -e $1/obj$i ]] && continue
  echo "$i" >"$1/obj$i"; n=$((n + 1)); echo "[$n/$left] Building CXX object obj$i"
  [[ $3 == 0 ]] || sleep "$3"
done
SH
cat >"$tmp/build.sh" <<SH
#!/usr/bin/env bash
# A build script as windows.sh and web.sh are, around the stand-in.
set -euo pipefail
source "$root/scripts/lib_qtbuild.sh"
qt=$tmp/cache/qt-fake
if ! qtbuild_ready "\$qt"; then
  qtbuild_begin Fake "Qt for Fake" "\$qt" "$tmp/cache/qt-fake.log"
  qtbuild_step configure 10 bash -c "echo x >>'$tmp/configure-runs'; mkdir -p '\$QTBUILD_WORK/objs'"
  qtbuild_step build 80 bash "$tmp/fake_ninja.sh" "\$QTBUILD_WORK/objs" $N "\${OBJ_SECONDS:-0.02}"
  qtbuild_step install 10 bash -c "mkdir -p '\$qt/lib/cmake/Qt6' && cp '\$QTBUILD_WORK'/objs/* '\$qt/lib/' && touch '\$qt/lib/cmake/Qt6/Qt6Config.cmake'"
  qtbuild_finish
fi
echo "program built"
SH
chmod +x "$tmp/build.sh"
runs() { wc -l <"$tmp/configure-runs" 2>/dev/null || echo 0; }
objects() { ls "$tmp/cache/qt-fake.work/objs" 2>/dev/null | wc -l; }

# Budget spent part-way: the part is skipped with one line, the test suite does not fail,
# and what was built stays for the next run.
set +e
out=$(short_run); status=$?
set -e
[[ $status -eq 75 ]] || fail "a spent budget ends with status $status, not 75: $out"
grep -qE '^Fake: SKIPPED — Qt for Fake is not built yet on this machine \(about [0-9]+ % after [0-9]+ min\); the next run continues it$' <<<"$out" \
  || fail "no SKIPPED line: $out"
percent=$(grep -oE 'about [0-9]+' <<<"$out" | grep -oE '[0-9]+')
made=$(objects)
((made > 0 && made < N)) || fail "the stopped build kept $made of $N objects"
# configure is 10 % of the whole, the objects 80 %: one object is 2 %.
near() { (( $1 - (10 + 80 * $2 / N) <= 4 && (10 + 80 * $2 / N) - $1 <= 4 )); }
near "$percent" "$made" || fail "the build is said to be $percent % done with $made of $N objects"
[[ ! -e $tmp/cache/qt-fake/.complete ]] || fail "a stopped build was sealed"

# A second short run goes on from there, and says so: the share done only grows.
set +e
out=$(short_run); status=$?
set -e
again=$(grep -oE 'about [0-9]+' <<<"$out" | grep -oE '[0-9]+')
[[ $status -eq 75 ]] && ((again > percent && $(objects) > made)) && near "$again" "$(objects)" \
  || fail "the second run went from $percent % ($made objects) to '$again' % ($(objects) objects), status $status"

# What qtbuild_part makes of it: skipped, not failed; the tests of the part do not run.
(
  source "$root/scripts/lib_qtbuild.sh"
  NIMBRA_QT_DEADLINE=$(date +%s) qtbuild_part Fake 0 "$tmp/build.sh" -- touch "$tmp/part-tested" >/dev/null \
    || fail "a skipped part failed the suite"
  [[ ! -e $tmp/part-tested ]] || fail "the tests of a skipped part ran"
  [[ ${QTBUILD_SUMMARY[0]} == "Fake: SKIPPED — "* ]] || fail "summary: ${QTBUILD_SUMMARY[*]}"
)

# The next run goes on: configure is not run again, the objects made are not made again.
out=$(OBJ_SECONDS=0 "$tmp/build.sh")
[[ $(runs) -eq 1 ]] || fail "configure ran $(runs) times"
[[ $(grep -c 'Building' "$tmp/cache/qt-fake.log") -eq $N ]] \
  || fail "objects made again: $(grep -c 'Building' "$tmp/cache/qt-fake.log") lines for $N objects"
[[ -s $tmp/cache/qt-fake/.complete && ! -e $tmp/cache/qt-fake.work ]] || fail "the finished build was not sealed, or its folder not removed"
grep -q 'program built' <<<"$out" || fail "the program was not built after Qt"

# A ready Qt: nothing is built, whatever the deadline; the part runs its tests, which do not
# inherit the deadline (it is the Qt build's alone).
(
  source "$root/scripts/lib_qtbuild.sh"
  NIMBRA_QT_DEADLINE=$(date +%s) qtbuild_part Fake 0 "$tmp/build.sh" -- \
    bash -c 'echo "${NIMBRA_QT_DEADLINE-none}" >"$1"' - "$tmp/part-tested" >/dev/null \
    || fail "a ready part failed"
  [[ -e $tmp/part-tested && ${QTBUILD_SUMMARY[0]} == "Fake: ran in full" ]] || fail "a ready part did not run its tests"
  [[ $(cat "$tmp/part-tested") == none ]] || fail "the part's tests inherited the deadline $(cat "$tmp/part-tested")"
  [[ $(runs) -eq 1 ]] || fail "a ready Qt was built again"
)

# A part whose build or tests fail fails the suite.
(
  source "$root/scripts/lib_qtbuild.sh"
  for part in "false -- true" "$tmp/build.sh -- false"; do
    # shellcheck disable=SC2086
    if qtbuild_part Fake 0 $part >/dev/null 2>&1; then fail "the part '$part' did not fail"; fi
  done
)

# Damaged caches are built again, never used: a truncated file, a lost file, an install cut
# short (no seal and no build under way).
for damage in "truncate -s 0 $tmp/cache/qt-fake/lib/obj3" "rm $tmp/cache/qt-fake/lib/obj7" \
              "rm $tmp/cache/qt-fake/.complete"; do
  before=$(runs)
  eval "$damage"
  OBJ_SECONDS=0 "$tmp/build.sh" >/dev/null
  [[ $(runs) -eq $((before + 1)) ]] || fail "after '$damage' the cache was used"
  [[ $(cat "$tmp/cache/qt-fake/lib/obj3") == 3 && -e $tmp/cache/qt-fake/lib/obj7 ]] || fail "after '$damage' the rebuilt Qt is incomplete"
done

# A build left by an earlier run that cannot go on is started again from the beginning.
rm -rf "$tmp/cache/qt-fake"
set +e; short_run >/dev/null; set -e
[[ -d $tmp/cache/qt-fake.work/objs ]] || fail "no build folder left to poison"
touch "$tmp/cache/qt-fake.work/objs/poison"
before=$(runs)
OBJ_SECONDS=0 "$tmp/build.sh" >/dev/null 2>&1 || fail "a broken build folder failed the build instead of being replaced"
[[ $(runs) -eq $((before + 1)) && -s $tmp/cache/qt-fake/.complete ]] || fail "the broken build folder was not replaced"

echo "PASS"

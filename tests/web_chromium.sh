#!/usr/bin/env bash
# The browser build in headless Chromium, served from 127.0.0.1 (tests/web_chromium.py):
# the shipped page's menu looks like the Linux build's tile by tile and opens again offline;
# the test page is played with mouse, touch and keys at its own size and on real pages from a
# phone to a board, its menu against the Linux build's at the same scale; the console stays
# free of errors; the menu fills boards and phones (tests/web_shapes.py); the page is hosted as
# schools do (tests/web_hosting.py: paths, updates, the zip) and played with random events
# (tests/web_monkey.py). Then the test page as a screen reader reads and plays it, through its
# accessibility mirror (tests/web_specchio.py for the page's half alone, tests/web_a11y.py for
# the whole), and as Orca hears it (tests/web_orca.sh).
#   bash tests/web_chromium.sh <build/web> <build/web-test> <Linux nimbra> [scratch dir]
# Both pages come from scripts/web.sh --tests.
set -uo pipefail
WEB=$(cd "$1" && pwd); WEBTEST=$(cd "$2" && pwd); LINUX=$(realpath "$3")
OUT=${4:-$(mktemp -d)}; mkdir -p "$OUT"; OUT=$(cd "$OUT" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib_xvfb.sh"

for f in "$WEB/index.html" "$WEB/sw.js" "$WEBTEST/index.html"; do
  [[ -f $f ]] || fail "$f is missing: run scripts/web.sh --tests"
done

# The reference: the Linux build's menu, its client area only, unscaled and at each scale above
# 1 the page is played at (the page's scale, through Qt's own QT_SCALE_FACTOR).
XVFB_SCREEN=2048x1536x24 xvfb_start
for scale in 1 $(env -u DISPLAY /usr/bin/python3 "$HERE/web_chromium.py" --scales); do
  name=linux-menu-$scale.png; [[ $scale == 1 ]] && name=linux-menu.png
  QT_SCALE_FACTOR=$scale "$LINUX" & linux=$!
  menu=$(wait_for_window NIMBRA) || fail "the Linux build's menu never mapped (scale $scale)"
  sleep 0.5
  screenshot "$OUT/$name" "$menu"
  kill -9 "$linux"; wait "$linux" 2>/dev/null
done
xvfb_stop

# Chromium gets no X display: headless, it then draws WebGL in software.
env -u DISPLAY /usr/bin/python3 "$HERE/web_chromium.py" "$WEB" "$WEBTEST" "$OUT" "$OUT" \
  || fail "the browser tests failed (screenshots in $OUT)"
env -u DISPLAY /usr/bin/python3 "$HERE/web_specchio.py" "$OUT" || fail "the page's mirror script failed on its own"
env -u DISPLAY /usr/bin/python3 "$HERE/web_a11y.py" "$WEBTEST" "$OUT" \
  || fail "the browser's accessibility tests failed (trees and screenshots in $OUT)"
# A real screen reader: Orca listening to a windowed Chromium under Xvfb.
bash "$HERE/web_orca.sh" "$WEBTEST" "$OUT/orca" || fail "Orca did not hear the page play (see $OUT/orca)"

# Boards and phones: the menu whole and ruled to every edge of the page.
env -u DISPLAY /usr/bin/python3 "$HERE/web_shapes.py" "$WEBTEST" "$OUT/linux-menu.png" "$OUT" \
  || fail "the page-shape tests failed (screenshots in $OUT)"

# As a school hosts it: under a path beside another copy, updated, and from the zip.
zip=$(ls "$(dirname "$WEB")"/nimbra-web-*.zip 2>/dev/null | head -n1)
[[ -f $zip ]] || fail "no nimbra-web-<version>.zip beside $WEB: run scripts/web.sh --tests"
env -u DISPLAY /usr/bin/python3 "$HERE/web_hosting.py" "$WEBTEST" "$zip" "$OUT" "$OUT" \
  || fail "the hosting tests failed (screenshots in $OUT)"

# Random input: 2,000 events from a fixed seed (WEB_MONKEY_EVENTS, WEB_MONKEY_SEED change them).
env -u DISPLAY /usr/bin/python3 "$HERE/web_monkey.py" "$WEBTEST" "$OUT" --events "${WEB_MONKEY_EVENTS:-2000}" \
  ${WEB_MONKEY_SEED:+--seed "$WEB_MONKEY_SEED"} || fail "the random-event test in the page failed (screenshots in $OUT)"
# The bench's web lines: the first visit's download within 7 MB gzipped (a gate), and the first
# frame against the floor page's (reported; timings swing with the machine's load).
floor=$(dirname "$WEB")/web-floor
[[ -f $floor/index.html ]] || fail "no $floor: run scripts/web.sh --tests"
env -u DISPLAY /usr/bin/python3 "$HERE/../bench/startup_web.py" "$WEB" "$floor" 5 --gate-size \
  || fail "the page's first visit downloads more than 7 MB gzipped"
echo "web: all browser tests passed (screenshots in $OUT)"

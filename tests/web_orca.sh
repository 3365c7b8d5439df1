#!/usr/bin/env bash
# The page in a real (not headless) Chromium under Xvfb while Orca listens, as a blind child
# on Linux would use it: the keyboard alone opens "Fattori climatici" from the menu, marks the
# right box and presses "Controlla", and Orca must speak the verdict "Eccezionale !!!" from
# the page's live region. What Orca says is read back from its debug log, as tests/xvfb_orca.sh
# does for the desktop program.
#   bash tests/web_orca.sh <build/web-test> [scratch dir]
set -uo pipefail
WEB=$(cd "$1" && pwd); OUT=${2:-$(mktemp -d)}; mkdir -p "$OUT"; OUT=$(cd "$OUT" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib_xvfb.sh"
rm -f "$OUT/heard.txt"
for tool in speech-dispatcher /usr/bin/orca xdotool /usr/bin/chromium openbox xprop; do
  command -v "$tool" >/dev/null || fail "missing $tool"
done
xvfb_start
# A window manager, as on a desktop: Chromium counts its window active only when one says so.
openbox --sm-disable >/dev/null 2>&1 &
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done

source "$HERE/lib_orca.sh"  # speech_home_start, said_after, lines, hear
speech_home_start "$OUT/speechd.txt"
session_bus_start
export ACCESSIBILITY_ENABLED=1

rm -f "$OUT/port"
/usr/bin/python3 "$HERE/../scripts/web_serve.py" "$WEB" 0 >"$OUT/port" &
for _ in $(seq 100); do [[ -s $OUT/port ]] && break; sleep 0.05; done
read -r port <"$OUT/port" || fail "the page's server did not start"

LOG=$OUT/orca-debug.txt
rm -f "$LOG"
LC_ALL=C.UTF-8 LANGUAGE= /usr/bin/python3 "$HERE/orca_run.py" "$LOG" >"$OUT/orca.txt" 2>&1 &
orca=$!


hear 0 30 "Screen reader on" >/dev/null || fail "Orca did not start (see $OUT/orca.txt, $LOG)"

# A window of its own for the page, drawn in software: Xvfb has no GPU. A fresh profile that
# offers no translation of the Italian page (its bar would take the screen reader's focus).
mkdir -p "$XDG_RUNTIME_DIR/chromium/Default"
echo '{"translate": {"enabled": false}, "browser": {"has_seen_welcome_page": true}}' \
  >"$XDG_RUNTIME_DIR/chromium/Default/Preferences"
/usr/bin/chromium --no-sandbox --no-first-run --disable-background-networking --disable-component-update \
  --disable-sync --user-data-dir="$XDG_RUNTIME_DIR/chromium" --force-renderer-accessibility --disable-features=Translate \
  --use-angle=swiftshader --enable-unsafe-swiftshader --ignore-gpu-blocklist --window-size=1000,760 \
  --window-position=0,0 --app="http://127.0.0.1:$port/" >"$OUT/chromium.txt" 2>&1 &
page=$(wait_for_window Nimbra 60) || fail "Chromium's window never mapped (see $OUT/chromium.txt)"
xdotool windowactivate --sync "$page"
# The page's focus reaches a mirrored menu button as the program starts. Orca takes it as its
# focus but says nothing then (it arrives with no key pressed, while the page is still
# loading): its debug log shows it, and the Tabs below must be spoken.
for ((i = 0; i < 600; i++)); do
  grep -q "locusOfFocus .*to \[push button | " "$LOG" 2>/dev/null && break
  sleep 0.1
done
first=$(grep -o "locusOfFocus .*to \[push button | [^]]*" "$LOG" | head -n1 | sed 's/.*| //')
[[ -n $first ]] || fail "Orca's focus never reached a mirrored menu button (said: $(said_after 0 | tail -n 8 | tr '\n' '|'))"
echo "menu: Orca's focus on \"$first\" at the start" >>"$OUT/heard.txt"

# Tab until Orca names a control; Space then acts on it.
tab_to() {  # name presses
  local i from
  for ((i = 0; i < $2; i++)); do
    from=$(lines); xdotool key Tab
    hear "$from" 3 "$1" >/dev/null && return 0
  done
  return 1
}
tab_to "Fattori climatici" 6 || fail "Tab never reached \"Fattori climatici\" (said: $(said_after 0 | tail -n 8 | tr '\n' '|'))"
from=$(lines); xdotool key space
hear "$from" 20 "Fattori Climatici" >/dev/null || fail "Orca did not speak the opened window (said: $(said_after "$from" | tr '\n' '|'))"
sleep 1
# The factor on show, read from the page through AT-SPI as Orca reads it: the right box
# follows from it.
right=$(/usr/bin/python3 - "$HERE" <<'EOF'
import sys
sys.path.insert(0, sys.argv[1])
import pyatspi
from fattori_key import RIGHT_BOX

def texts(node, depth=0):
    if depth > 40:
        return
    try:
        yield node.name or ""
        yield node.queryText().getText(0, -1)
    except Exception:
        pass
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from texts(child, depth + 1)

desktop = pyatspi.Registry.getDesktop(0)
for k in range(desktop.childCount):
    app = desktop.getChildAtIndex(k)
    if app is not None and "hromium" in (app.name or ""):
        for t in texts(app):
            if t.strip() in RIGHT_BOX:
                print(RIGHT_BOX[t.strip()])
                sys.exit(0)
EOF
)
[[ -n $right ]] || fail "no climate factor found in the page through AT-SPI"
from=$(lines)
tab_to "$right" 14 || fail "Tab never reached the right box \"$right\" (said: $(said_after "$from" | tr '\n' '|'))"
echo "box: $(said_after "$from" | grep -F "$right" | tail -n1)" >>"$OUT/heard.txt"
from=$(lines); xdotool key space
# Space marks it, and Orca says so, as it does for the desktop program.
hear "$from" 5 "selected" >/dev/null || fail "after Space on \"$right\" Orca said: $(said_after "$from" | tr '\n' '|')"
echo "after Space: $(said_after "$from" | tr '\n' '|')" >>"$OUT/heard.txt"
tab_to "Controlla" 14 || fail "Tab never came back to \"Controlla\""
from=$(lines); xdotool key space
verdict=$(hear "$from" 10 "Eccezionale !!!") || fail "after \"Controlla\" Orca said: $(said_after "$from" | tr '\n' '|')"
echo "verdict: $verdict" >>"$OUT/heard.txt"
kill "$orca" 2>/dev/null
for _ in $(seq 300); do kill -0 "$orca" 2>/dev/null || break; sleep 0.1; done
xvfb_stop
echo PASS

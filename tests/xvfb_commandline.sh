#!/usr/bin/env bash
# The command line of the real binary under Xvfb: --scala enlarges the menu's 715 x 498
# client area F times (and wins over QT_SCALE_FACTOR); --help, --version and wrong command
# lines print and end with their status at once, without a window and without touching the
# single-instance lock, so they answer while another Nimbra runs.
set -uo pipefail
NIMBRA=$1; OUT=${2:-$(mktemp -d)}; mkdir -p "$OUT"
SRC=$(cd "$(dirname "$0")/.." && pwd)
source "$SRC/tests/lib_xvfb.sh"

XVFB_SCREEN=1920x1200x24 xvfb_start

client_size() { xwininfo -id "$1" | awk '/^  Width:/{w=$2} /^  Height:/{h=$2} END{print w, h}'; }

# Qt rounds a scaled size to the nearest pixel; allow one pixel either way.
near() { awk -v got="$1" -v want="$2" 'BEGIN{d = got - want; exit !(d >= -1 && d <= 1)}'; }

# label | environment | arguments | factor
while IFS='|' read -r label env args factor; do
  read -r -a argv <<<"$args"
  env ${env:+"$env"} "$NIMBRA" "${argv[@]}" 2>"$OUT/stderr.txt" & pid=$!
  id=$(wait_for_window NIMBRA) || fail "$label: no menu"
  read -r w h < <(client_size "$id")
  want_w=$(awk -v f="$factor" 'BEGIN{print 715 * f}'); want_h=$(awk -v f="$factor" 'BEGIN{print 498 * f}')
  near "$w" "$want_w" && near "$h" "$want_h" || fail "$label: client area ${w}x${h}, want ${want_w}x${want_h}"
  echo "$label: ${w}x${h}"
  kill_program "$pid"
done <<'EOF'
no option|||1
--scala 2||--scala 2|2
--scala 1.5||--scala 1.5|1.5
--scala=1,5||--scala=1,5|1.5
--scala 2 over QT_SCALE_FACTOR=3|QT_SCALE_FACTOR=3|--scala 2|2
QT_SCALE_FACTOR=1.5 alone, as before|QT_SCALE_FACTOR=1.5||1.5
EOF

# A running instance holds the lock; a start that reached it would show "Programma già in
# esecuzione!" and wait for OK, which the timeout would catch.
"$NIMBRA" & first=$!
wait_for_window NIMBRA >/dev/null || fail "the first instance did not show its menu"

# label | arguments | status | stream the text goes to | text it must hold
while IFS='|' read -r label args status stream pattern; do
  read -r -a argv <<<"$args"
  timeout 10 "$NIMBRA" "${argv[@]}" >"$OUT/out.txt" 2>"$OUT/err.txt"; rc=$?
  ((rc == status)) || fail "$label: status $rc, want $status ($(cat "$OUT/err.txt"))"
  if [[ $stream == out ]]; then text=$OUT/out.txt; other=$OUT/err.txt; else text=$OUT/err.txt; other=$OUT/out.txt; fi
  grep -qE -- "$pattern" "$text" || fail "$label: \"$pattern\" not in: $(cat "$text")"
  [[ ! -s $other ]] || fail "$label: unexpected output on the other stream: $(cat "$other")"
  if ((status == 2)); then
    [[ $(tail -n1 "$text") == *"nimbra --help"* ]] || fail "$label: no hint to --help"
  fi
done <<'EOF'
--help|--help|0|out|^Uso: nimbra \[opzioni\]$
-h|-h|0|out|--scala F +ingrandisce tutte le finestre
--version|--version|0|out|^Nimbra 1\.00$
-v|-v|0|out|software libero
--scala 0|--scala 0|2|err|^nimbra: --scala va da 1 a 4, non «0»$
--scala 9|--scala 9|2|err|^nimbra: --scala va da 1 a 4, non «9»$
--scala abc|--scala abc|2|err|^nimbra: valore non valido per --scala: «abc»
--scala autox|--scala autox|2|err|^nimbra: valore non valido per --scala: «autox»
--scala with no value|--scala|2|err|^nimbra: manca il valore di --scala
an unknown option|--colori|2|err|^nimbra: opzione sconosciuta «--colori»$
Qt's own option|-platform offscreen|2|err|^nimbra: opzione sconosciuta «-platform»$
a stray argument|compiti.txt|2|err|^nimbra: argomento inatteso «compiti.txt»
a good scale, then a stray argument|--scala 2 3|2|err|argomento inatteso «3»
EOF

# An empty value, which the table cannot hold, is refused the same way.
timeout 10 "$NIMBRA" --scala "" >"$OUT/out.txt" 2>"$OUT/err.txt"; rc=$?
((rc == 2)) && grep -q '^nimbra: valore non valido per --scala: «»' "$OUT/err.txt" && [[ ! -s $OUT/out.txt ]] \
  || fail "--scala \"\": status $rc, $(cat "$OUT/err.txt")"

# Nothing above made a window: no message box, and the first menu is the only one.
[[ -z $(windows_named Nimbra) ]] || fail "a message box appeared"
[[ $(windows_named NIMBRA | wc -l) -eq 1 ]] || fail "menus on screen: $(windows_named NIMBRA | wc -l)"
kill -0 "$first" 2>/dev/null || fail "the running instance ended"

# The lock is still held: a plain start is refused as always.
"$NIMBRA" & second=$!
wait_for_window Nimbra >/dev/null || fail "a second plain start was not refused"
kill -9 "$second"

# The answers need no display at all: Qt is never started for them.
env -u DISPLAY "$NIMBRA" --help >/dev/null 2>&1 || fail "--help without a display"
env -u DISPLAY "$NIMBRA" --version >/dev/null 2>&1 || fail "--version without a display"
env -u DISPLAY "$NIMBRA" --scala 9 >/dev/null 2>&1; (($? == 2)) || fail "--scala 9 without a display"

kill -9 "$first"
echo PASS

#!/usr/bin/env bash
# The installed program, as a package leaves it (debian/tests runs this against /usr/bin/nimbra):
# --help and --version, a wrong option refused, the menu under Xvfb, each of the three
# activities opened from it, and "Leggi ad alta voce" heard through a speech-dispatcher that
# writes down what it is asked to say.
#   bash tests/installed_smoke.sh [nimbra] [scratch dir]
set -uo pipefail
NIMBRA=${1:-/usr/bin/nimbra}; OUT=${2:-$(mktemp -d)}; mkdir -p "$OUT"
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib_xvfb.sh"
source "$HERE/lib_speech.sh"

help=$("$NIMBRA" --help) || fail "--help ended with $?"
[[ $help == *"Uso: nimbra"*"--scala auto"* ]] || fail "--help says: $help"
[[ $("$NIMBRA" --version | head -n1) =~ ^Nimbra\ [0-9]+\.[0-9]+$ ]] || fail "--version: $("$NIMBRA" --version 2>&1)"
"$NIMBRA" --nessuna >/dev/null 2>"$OUT/wrong.txt"; rc=$?
[[ $rc == 2 && $(cat "$OUT/wrong.txt") == *"--nessuna"* ]] || fail "a wrong option ended with $rc: $(cat "$OUT/wrong.txt")"

xvfb_start
SAID=$OUT/said.txt; : >"$SAID"
export HOME=$XDG_RUNTIME_DIR/home
speech_home "$HOME" libao "$SAID"
heard() {  # text: waits until the recording holds a line ending with it
  for _ in $(seq 100); do grep -qF -- "|$1" "$SAID" && return 0; sleep 0.1; done
  return 1
}
trap 'speech_daemon_end; xvfb_stop' EXIT

"$NIMBRA" & pid=$!
menu=$(wait_for_window NIMBRA 30) || fail "the menu never mapped"
sleep 0.4
screenshot "$OUT/menu.png" "$menu"
(( $(colour_count "$OUT/menu.png") > 50 )) || fail "the menu is blank"
read -r mx my < <(window_origin "$menu")

# Menu buttons (client pixels) and the window each opens.
while IFS='|' read -r bx by title; do
  xdotool mousemove $((mx + bx)) $((my + by)) click 1
  win=$(wait_for_window "$title" 20) || fail "$title did not open"
  sleep 0.3
  screenshot "$OUT/$title.png" "$win"
  (( $(colour_count "$OUT/$title.png") > 30 )) || fail "$title is blank"
  /usr/bin/python3 "$HERE/wm_close.py" "$win"
  wait_no_window "$title" 5 || fail "$title did not close"
  kill -0 "$pid" || fail "the program ended with $title"
done <<'BUTTONS'
612|212|In Viaggio
596|252|Fattori Climatici
580|292|Gli ingredienti del clima
BUTTONS

# The voice switch on the menu, then an activity that reads its instruction.
xdotool mousemove $((mx + 580)) $((my + 460)) click 1
heard "Leggi ad alta voce" || fail "turning the voice on said nothing (heard: $(cat "$SAID"))"
xdotool mousemove $((mx + 596)) $((my + 252)) click 1
wait_for_window "Fattori Climatici" 20 >/dev/null || fail "Fattori climatici did not open with the voice on"
heard "Clicca sul fattore climatico giusto" || fail "the instruction was not read (heard: $(cat "$SAID"))"
kill_program "$pid"
speech_daemon_end || fail "the speech-dispatcher would not end"
echo "PASS: the installed $NIMBRA"

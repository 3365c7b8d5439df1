#!/usr/bin/env bash
# Reading aloud end to end: the real program under Xvfb with a real speech-dispatcher whose
# output module writes down what it is asked to say (language, rate, voice, text) instead of
# speaking. The daemon runs with the test's own home and runtime folder and is ended here.
set -uo pipefail
NIMBRA=$1; OUT=${2:-$(mktemp -d)}; mkdir -p "$OUT"
source "$(dirname "$0")/lib_xvfb.sh"
source "$(dirname "$0")/lib_speech.sh"
xvfb_start

SAID=$OUT/said.txt; : > "$SAID"
export HOME=$XDG_RUNTIME_DIR/home
speech_home "$HOME" libao "$SAID"

heard() {  # text [seconds]: waits until the recording holds a line ending with the text
  for _ in $(seq $((${2:-10} * 10))); do grep -qF -- "|$1" "$SAID" && return 0; sleep 0.1; done
  return 1
}
click() {  # window x y (client coordinates)
  read -r wx wy < <(window_origin "$1")
  xdotool mousemove $((wx + $2)) $((wy + $3)) click 1
}
# Pixels of the switch's navy caption: none once it is greyed.
navy_in() { convert "$1" -crop "$2" -fill black +opaque '#000080' -fill white -opaque '#000080' -format '%[fx:int(mean*w*h)]' info:; }
TOGGLE=233x41+464+440

# 1. Off at the start: nothing is opened until the child turns the voice on.
"$NIMBRA" & app=$!
menu=$(wait_for_window NIMBRA) || fail "the menu never mapped"
sleep 1
[[ -z $(speech_daemon_pid) ]] || fail "a speech-dispatcher was started with the voice off"
screenshot "$OUT/menu-off.png" "$menu"
click "$menu" 580 460
heard "Leggi ad alta voce" || fail "turning the switch on said nothing"
sleep 0.3
screenshot "$OUT/menu-on.png" "$menu"
cmp -s <(convert "$OUT/menu-off.png" -crop $TOGGLE rgb:-) <(convert "$OUT/menu-on.png" -crop $TOGGLE rgb:-) \
  && fail "the switch looks the same on and off"

# "Fattori climatici" opens: its instruction, then its factor, marked while heard.
click "$menu" 596 252
due=$(wait_for_window "Fattori Climatici") || fail "Fattori climatici never opened"
heard "Clicca sul fattore climatico giusto" || fail "the instruction was not heard"
factor=$(/usr/bin/python3 - "$SAID" "$(dirname "$0")" <<'PY'
import sys; sys.path.insert(0, sys.argv[2]); from fattori_key import RIGHT_BOX
for _ in range(100):
    lines = [l.rstrip("\n").split("|", 3)[3] for l in open(sys.argv[1]) if l.count("|") >= 3]
    for name in RIGHT_BOX:
        if name in lines: print(name); raise SystemExit
    import time; time.sleep(0.1)
PY
)
[[ -n $factor ]] || fail "the factor was not heard"
screenshot "$OUT/fattori-marked.png" "$due"

# A wrong answer, then "Controlla": the verdict.
wrong=$(/usr/bin/python3 - "$factor" "$(dirname "$0")" <<'PY'
import sys; sys.path.insert(0, sys.argv[2]); from fattori_key import RIGHT_BOX
effects = ["Riduce le differenze di temperatura", "Frena l'azione dei venti", "Diminuisce la temperatura",
           "Aumenta la temperatura", "Maggiore o minore energia solare ricevuta dalla terra",
           "Rende il clima meno secco", "Aumenta le differenze di temperatura"]
print(next(i for i, e in enumerate(effects) if e != RIGHT_BOX[sys.argv[1]]))
PY
)
boxes=("7680 1080" "7200 1920" "6720 2760" "6480 3600" "6720 4440" "6960 5280" "7200 6120")
read -r bl bt <<< "${boxes[$wrong]}"
click "$due" $(((bl + 300) / 15)) $(((bt + 367) / 15))
sleep 0.3
click "$due" 652 480
heard "Controlla bene!!!" || fail "the wrong answer's verdict was not heard"

# "Ascolta": the question again, then the seven effects in order.
: > "$SAID"
click "$due" 320 480
heard "Riduce le differenze di temperatura" 15 || fail "Ascolta did not read the choices"
heard "$factor" 1 || fail "Ascolta did not read the factor"
# Everything in Italian, a little slower than the default, with the Italian voice named.
awk -F'|' '$1 != "it" || $2 >= 0 || $3 != "it" { bad = 1 } END { exit bad }' "$SAID" \
  || fail "an utterance not in Italian or not slower: $(head -3 "$SAID")"
# The daemon dies under the running program: the next use starts it again and is heard.
first_daemon=$(speech_daemon_pid)
speech_daemon_end || fail "speech-dispatcher did not end"
: > "$SAID"
click "$due" 320 480
heard "Clicca sul fattore climatico giusto" 15 || fail "nothing heard after the daemon was lost"
[[ -n $(speech_daemon_pid) && $(speech_daemon_pid) != "$first_daemon" ]] || fail "no new daemon after the lost one"
kill "$app"; wait "$app" 2>/dev/null
speech_daemon_end || fail "speech-dispatcher did not end"

# 2. --leggi: on from the start, the question of "In viaggio" heard without the switch.
: > "$SAID"
"$NIMBRA" --leggi & app=$!
menu=$(wait_for_window NIMBRA) || fail "no menu with --leggi"
sleep 0.5
screenshot "$OUT/menu-leggi.png" "$menu"
click "$menu" 612 212
wait_for_window "In Viaggio" >/dev/null || fail "In viaggio never opened"
heard "Secondo te che clima ci sarà nella zona che deve raggiungere questo bambino?" \
  || heard "Devi andare in vacanza in un paese lontano e sconosciuto, prima di preparare la valigia ti devi informare su:" 1 \
  || fail "the question of In viaggio was not heard"
kill "$app"; wait "$app" 2>/dev/null
speech_daemon_end || fail "speech-dispatcher did not end after --leggi"
[[ -z $(pgrep -f "speech-dispatcher.*$XDG_RUNTIME_DIR" ) ]] || fail "a speech-dispatcher is left"

# 3. No daemon (it cannot start here): the switch shows there is no voice, nothing blocks,
# and the game goes on.
: > "$SAID"
export HOME=$XDG_RUNTIME_DIR/home-mute
speech_home "$HOME" oss "$SAID"
"$NIMBRA" & app=$!
menu=$(wait_for_window NIMBRA) || fail "the menu never mapped without a voice"
sleep 0.5
(( $(navy_in "$(screenshot "$OUT/mute-before.png" "$menu"; echo "$OUT/mute-before.png")" $TOGGLE) > 0 )) \
  || fail "the switch is greyed before anyone asked for the voice"
click "$menu" 580 460
greyed=0
for _ in $(seq 50); do
  screenshot "$OUT/menu-novoice.png" "$menu"
  (( $(navy_in "$OUT/menu-novoice.png" $TOGGLE) == 0 )) && { greyed=1; break; }
  sleep 0.1
done
(( greyed )) || fail "the switch does not show that there is no voice"
click "$menu" 596 252
due=$(wait_for_window "Fattori Climatici" 5) || fail "Fattori climatici did not open without a voice"
click "$due" $(((7680 + 300) / 15)) $(((1080 + 367) / 15))
click "$due" 652 480
sleep 0.5
screenshot "$OUT/fattori-novoice.png" "$due"
(( $(colour_count "$OUT/fattori-novoice.png") > 50 )) || fail "the window without a voice is blank"
kill -0 "$app" || fail "the program ended without a voice"
kill "$app"; wait "$app" 2>/dev/null
[[ ! -s $SAID ]] || fail "something was recorded without a daemon"
echo "PASS"

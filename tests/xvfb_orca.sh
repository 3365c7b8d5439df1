#!/usr/bin/env bash
# "Fattori climatici" played with the keyboard alone while a real screen reader (Orca, with
# speech-dispatcher and espeak-ng on a silent sound card) listens: what Orca says is read
# back from its debug log, where every utterance is a "SPEECH OUTPUT: '…'" line.
set -uo pipefail
NIMBRA=$1; OUT=${2:-$(mktemp -d)}; mkdir -p "$OUT"
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib_xvfb.sh"
for tool in speech-dispatcher /usr/bin/orca xdotool; do
  command -v "$tool" >/dev/null || fail "missing $tool (scripts/setup.sh --tests installs it)"
done
xvfb_start

# A home of the test's own: Orca's settings and speech-dispatcher's configuration, with
# sound going to a null device (with no sound card, speech would block).
export HOME=$XDG_RUNTIME_DIR/home
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
mkdir -p "$HOME/.config/speech-dispatcher"
cat >"$HOME/.config/speech-dispatcher/speechd.conf" <<'EOF'
AudioOutputMethod "alsa"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
EOF
echo 'pcm.!default { type null }' >"$HOME/.asoundrc"
# Loading the voices takes a second or two: meanwhile the rest starts.
speech-dispatcher --run-single --timeout 0 --communication-method unix_socket --socket-path default \
  >"$OUT/speechd.txt" 2>&1 &

session_bus_start
"$NIMBRA" 2>"$OUT/stderr.txt" &
menu=$(wait_for_window NIMBRA) || fail "the menu never mapped"
for _ in $(seq 200); do [[ -S $XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock ]] && break; sleep 0.05; done

LOG=$OUT/orca-debug.txt
rm -f "$LOG"
# English messages whatever the machine's language, so that what Orca says can be compared.
LC_ALL=C.UTF-8 LANGUAGE= /usr/bin/python3 "$HERE/orca_run.py" "$LOG" >"$OUT/orca.txt" 2>&1 &

# What Orca said after line $1 of its log, one utterance a line.
said_after() { tail -n +$(($1 + 1)) "$LOG" 2>/dev/null | sed -n "s/^.* - SPEECH OUTPUT: '\(.*\)' *{[^{}]*}$/\1/p"; }
lines() { [[ -f $LOG ]] && wc -l <"$LOG" || echo 0; }
# Waits until Orca says something that holds every given text after line $1; prints it.
hear() {  # from-line seconds text...
  local from=$1 deadline=$((SECONDS + $2)) line t ok; shift 2
  while ((SECONDS <= deadline)); do
    while IFS= read -r line; do
      ok=1; for t in "$@"; do [[ $line == *"$t"* ]] || { ok=0; break; }; done
      ((ok)) && { echo "$line"; return 0; }
    done < <(said_after "$from")
    sleep 0.05
  done
  return 1
}
# Presses a key until Orca speaks of an object that holds the texts (at most $2 presses).
# Orca answers each press with the key's name (key echo, lower case) and then the newly
# focused object: the first utterance after the echo that is not an echo is the one to judge.
key_until() {  # key presses text...
  local key=$1 presses=$2 i from deadline line t ok; shift 2
  for ((i = 0; i < presses; i++)); do
    from=$(lines)
    xdotool key "$key"
    deadline=$((SECONDS + 3))
    line=""
    while [[ -z $line ]] && ((SECONDS <= deadline)); do
      line=$(said_after "$from" | sed -n '/^[a-z ]* $/,$p' | grep -v -x -E '[a-z ]+ ' | head -n1)
      [[ -n $line ]] || sleep 0.05
    done
    ok=1; for t in "$@"; do [[ $line == *"$t"* ]] || { ok=0; break; }; done
    ((ok)) && [[ -n $line ]] && { echo "$line"; return 0; }
  done
  return 1
}

hear 0 30 "Screen reader on" >/dev/null || fail "Orca did not start (see $OUT/orca.txt, $LOG)"
from=$(lines)
xdotool windowfocus --sync "$menu"
hear "$from" 10 "NIMBRA" "frame" >/dev/null || fail "Orca did not speak the menu window"

# The menu with the keyboard: Tab to "Fattori climatici", Space opens it.
key_until Tab 12 "Fattori climatici" "push button" >/dev/null || fail "Tab never reached \"Fattori climatici\""
from=$(lines)
xdotool key space
win=$(wait_for_window "Fattori Climatici") || fail "Space on \"Fattori climatici\" did not open it"
xdotool windowfocus --sync "$win"
hear "$from" 10 "Fattori Climatici" "frame" >/dev/null || fail "Orca did not speak the window's title"
hear "$from" 10 "Controlla" "push button" >/dev/null || fail "Orca did not speak the first focus \"Controlla\""

# To the right effect box, which Orca names with its role and state.
right=$(/usr/bin/python3 "$HERE/atspi_play.py" right-box) || fail "no factor on show"
box=$(key_until Tab 12 "$right") || fail "Tab never reached \"$right\" (Orca said: $(said_after 0 | tail -n 12 | tr '\n' '|'))"
echo "focused: $box" >"$OUT/heard.txt"
[[ $box == *"radio button"* ]] || fail "Orca did not call \"$right\" a radio button: $box"
[[ $box == *"not selected"* ]] || fail "Orca did not say \"$right\" is not selected: $box"

from=$(lines)
xdotool key space
marked=$(hear "$from" 5 "selected") || fail "Orca said nothing of the mark on \"$right\""
[[ $marked != *"not selected"* ]] || fail "after Space Orca says: $marked"
echo "after Space: $marked" >>"$OUT/heard.txt"

# Back to "Controlla" and press it: the verdict is spoken.
key_until Tab 12 "Controlla" "push button" >/dev/null || fail "Tab never came back to \"Controlla\""
from=$(lines)
xdotool key space
verdict=$(hear "$from" 10 "Eccezionale !!!") || fail "Orca did not speak the verdict (after \"Controlla\": $(said_after "$from" | tr '\n' '|'))"
echo "verdict: $verdict" >>"$OUT/heard.txt"
xvfb_stop
echo PASS

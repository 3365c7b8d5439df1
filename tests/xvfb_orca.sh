#!/usr/bin/env bash
# "Fattori climatici" played with the keyboard alone while a real screen reader (Orca, with
# speech-dispatcher and espeak-ng on a silent sound card) listens: what Orca says is read
# back from its debug log, where every utterance is a "SPEECH OUTPUT: '…'" line.
set -uo pipefail
NIMBRA=$1; OUT=${2:-$(mktemp -d)}; mkdir -p "$OUT"
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib_xvfb.sh"
step() { echo "$(date +%T.%N) $*" >>"$OUT/steps.txt"; }  # when each stage was reached, beside Orca's times
rm -f "$OUT/steps.txt" "$OUT/heard.txt"
for tool in speech-dispatcher /usr/bin/orca xdotool; do
  command -v "$tool" >/dev/null || fail "missing $tool (scripts/setup.sh --tests installs it)"
done
xvfb_start
step start

source "$HERE/lib_orca.sh"  # speech_home_start, said_after, lines, hear
speech_home_start "$OUT/speechd.txt"

session_bus_start
"$NIMBRA" 2>"$OUT/stderr.txt" &
menu=$(wait_for_window NIMBRA) || fail "the menu never mapped"
for _ in $(seq 200); do [[ -S $XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock ]] && break; sleep 0.05; done

LOG=$OUT/orca-debug.txt
rm -f "$LOG"
# English messages whatever the machine's language, so that what Orca says can be compared.
LC_ALL=C.UTF-8 LANGUAGE= /usr/bin/python3 "$HERE/orca_run.py" "$LOG" >"$OUT/orca.txt" 2>&1 &
orca=$!


# What Orca said in answer to the first key pressed after line $1: it echoes the key's
# name (lower case words), then speaks of the newly focused object in one or more
# utterances, up to the next echo.
answer_after() {
  said_after "$1" | awk '/^[a-z ]* $/ { if (s == 2) exit; s = 1; next } s { printf "%s%s", s == 2 ? " " : "", $0; s = 2 }'
}
# Presses a key until Orca speaks of an object named $3 and says every other text with it
# (at most $2 presses); ANSWER is then what Orca said of it, PRESSES how many presses it took.
key_until() {  # key presses name text...
  local key=$1 presses=$2 i from deadline answer t ok; shift 2
  for ((i = 0; i < presses; i++)); do
    from=$(lines)
    xdotool key "$key"
    deadline=$((SECONDS + 3)); answer=""
    while [[ -z $answer ]] && ((SECONDS <= deadline)); do
      answer=$(answer_after "$from"); [[ -n $answer ]] || sleep 0.05
    done
    [[ $answer == *"$1"* ]] || continue
    # The role and the state may follow the name in an utterance of their own.
    deadline=$((SECONDS + 2))
    while ((SECONDS <= deadline)); do
      ok=1; for t in "$@"; do [[ $answer == *"$t"* ]] || { ok=0; break; }; done
      ((ok)) && break
      sleep 0.05; answer=$(answer_after "$from")
    done
    ANSWER=$answer; PRESSES=$((i + 1)); return 0
  done
  return 1
}
# Presses a key and prints what Orca answers (nothing after $2 seconds of silence).
answer_to() {  # key seconds
  local from deadline answer=""
  from=$(lines); xdotool key "$1"; deadline=$((SECONDS + $2))
  while [[ -z $answer ]] && ((SECONDS <= deadline)); do
    answer=$(answer_after "$from"); [[ -n $answer ]] || sleep 0.05
  done
  echo "$answer"
}

hear 0 30 "Screen reader on" >/dev/null || fail "Orca did not start (see $OUT/orca.txt, $LOG)"
step "Orca speaks"
from=$(lines)
xdotool windowfocus --sync "$menu"
hear "$from" 10 "NIMBRA" "frame" >/dev/null || fail "Orca did not speak the menu window"
hear "$from" 10 "push button" >/dev/null || fail "Orca did not speak the menu's first focus"

# The menu with the keyboard: Tab to "Fattori climatici", Space opens it.
key_until Tab 12 "Fattori climatici" "push button" || fail "Tab never reached \"Fattori climatici\""
from=$(lines)
xdotool key space
win=$(wait_for_window "Fattori Climatici") || fail "Space on \"Fattori climatici\" did not open it"
step "window open"
xdotool windowfocus --sync "$win"
hear "$from" 15 "Fattori Climatici" "frame" >/dev/null || fail "Orca did not speak the window's title"
hear "$from" 10 "Controlla" "push button" >/dev/null || fail "Orca did not speak the first focus \"Controlla\""
step "window spoken"

# Tab to the right effect box: Orca says its name, its role and that it is not marked.
right=$(/usr/bin/python3 "$HERE/atspi_play.py" right-box) || fail "no factor on show"
key_until Tab 12 "$right" "radio button" || fail "Tab never reached \"$right\" (Orca said: $(said_after 0 | tail -n 12 | tr '\n' '|'))"
echo "focused box: $ANSWER" >"$OUT/heard.txt"
[[ $ANSWER == "$right. not selected radio button" ]] || fail "Orca said of the focused box: $ANSWER"
step "box spoken"

# Space marks it, and Orca says so.
marked=$(answer_to space 5)
echo "after Space: $marked" >>"$OUT/heard.txt"
[[ $marked == "selected" ]] || fail "after Space on \"$right\" Orca said: \"$marked\""
step "mark spoken"

# Back to "Controlla" the shorter way, and Space on it: Orca speaks the verdict.
if ((PRESSES <= 5)); then back=shift+Tab; else back=Tab; fi
key_until "$back" 12 "Controlla" "push button" || fail "$back never came back to \"Controlla\""
verdict=$(answer_to space 10)
echo "verdict: $verdict" >>"$OUT/heard.txt"
[[ $verdict == *"Eccezionale !!!"* ]] || fail "after \"Controlla\" Orca said: \"$verdict\" (see $LOG)"
step "verdict spoken"
# Orca takes its time to leave the accessibility bus, longer on a busy machine than the few
# seconds the leak check allows everything else: it is ended first, and waited for.
kill "$orca" 2>/dev/null
for _ in $(seq 300); do kill -0 "$orca" 2>/dev/null || break; sleep 0.1; done
xvfb_stop
echo PASS

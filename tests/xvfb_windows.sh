#!/usr/bin/env bash
# Opens every window of the real program from the menu with the mouse and takes a screenshot
# of each. The screenshots are the ones the README shows (scripts/screenshots.sh copies them).
set -uo pipefail
NIMBRA=$1; OUT=${2:-$(mktemp -d)}; mkdir -p "$OUT"
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib_xvfb.sh"
xvfb_start

"$NIMBRA" & pid=$!
menu=$(wait_for_window NIMBRA) || fail "the menu never mapped"
sleep 0.4
screenshot "$OUT/menu.png" "$menu"
read -r mx my < <(window_origin "$menu")

# Menu buttons (client pixels): In viaggio, Fattori climatici, Gli ingredienti del clima.
declare -A button=([0]="612 212" [1]="596 252" [2]="580 292")
declare -A title=([0]="In Viaggio" [1]="Fattori Climatici" [2]="Gli ingredienti del clima")
declare -A file=([0]=inviaggio [1]=fattori [2]=ingredienti)
for i in 0 1 2; do
  read -r bx by <<<"${button[$i]}"
  xdotool mousemove $((mx + bx)) $((my + by)) click 1
  win=$(wait_for_window "${title[$i]}") || fail "${title[$i]} did not open"
  sleep 0.4
  xdotool mousemove 0 0
  sleep 0.2
  screenshot "$OUT/${file[$i]}.png" "$win"
  [[ $(identify -format '%w' "$OUT/${file[$i]}.png") -ge 714 ]] || fail "${title[$i]} has the wrong size"
  (( $(colour_count "$OUT/${file[$i]}.png") > 30 )) || fail "${title[$i]} screenshot is blank"
  # The close box closes the activity window without a question; the program goes on.
  /usr/bin/python3 "$HERE/wm_close.py" "$win"
  wait_no_window "${title[$i]}" 5 || fail "${title[$i]} did not close with its close box"
  kill -0 "$pid" || fail "closing ${title[$i]} ended the program"
done

# Two activities open, then the menu's close box: No keeps everything, Yes ends it all.
xdotool mousemove $((mx + 612)) $((my + 212)) click 1
wait_for_window "In Viaggio" >/dev/null || fail "In Viaggio did not open again"
xdotool windowraise "$menu"; sleep 0.2
xdotool mousemove $((mx + 580)) $((my + 292)) click 1
wait_for_window "Gli ingredienti del clima" >/dev/null || fail "the pot window did not open"
/usr/bin/python3 "$HERE/wm_close.py" "$menu"
box=$(wait_for_window Uscita) || fail "no exit confirmation"
screenshot "$OUT/uscita.png" "$box"
answer_box "$box" Return || fail "the exit box took no answer"   # Enter answers No
continuo=$(wait_for_window Nimbra) || fail "no \"continuo\" after No"
answer_box "$continuo" Return || fail "\"continuo\" took no OK"
sleep 0.3
kill -0 "$pid" || fail "the program ended after No"
[[ -n $(windows_named NIMBRA) && -n $(windows_named "In Viaggio") ]] || fail "a window closed after No"

/usr/bin/python3 "$HERE/wm_close.py" "$menu"
box=$(wait_for_window Uscita) || fail "no exit confirmation the second time"
answer_box "$box" Tab space   # Tab moves from "No" to "Sì"
wait_gone "$pid" 10 || fail "the program did not end after Sì"
echo PASS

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
  # Without a window manager nothing raises the menu again: raise it by hand.
  xdotool windowraise "$menu"
  sleep 0.2
done

kill -0 "$pid" || fail "the program ended"
echo PASS

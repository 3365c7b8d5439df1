#!/usr/bin/env bash
# What a screen reader sees of the real program through AT-SPI on a session bus: the
# controls the windows paint themselves are there with their roles, captions and
# visibility, next to the buttons; undescribed decoration is left out. Then the program is
# played through AT-SPI: "Fattori climatici" with accessible actions alone, and one
# ingredient put into the pot with keys.
set -uo pipefail
NIMBRA=$1; OUT=${2:-$(mktemp -d)}; mkdir -p "$OUT"
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib_xvfb.sh"
xvfb_start
session_bus_start

"$NIMBRA" 2>"$OUT/stderr.txt" & pid=$!
menu=$(wait_for_window NIMBRA) || fail "the menu never mapped"
/usr/bin/python3 "$HERE/atspi_tree.py" 1 >"$OUT/menu.txt" || fail "no accessibility tree"
has() { cut -f1-4 "$OUT/$1.txt" | grep -qxF "$2" || fail "$1: missing: $2"; }
# Every control the table shared with the browser test lists for a window, with its role,
# name and checked state.
table() { /usr/bin/python3 "$HERE/a11y_table.py" atspi "$OUT/$1.txt" "$2" || fail "$2 lacks controls (tree in $OUT/$1.txt)"; }
has menu $'1\tframe\tNIMBRA\tshowing'
has menu $'2\tlabel\tNIMBRA\tshowing'
has menu $'2\tlabel\tVersione 2002.1.1\tshowing'
has menu $'2\timage\tuna matita colorata\tshowing'
has menu $'2\tpush button\tIn viaggio\tshowing'
has menu $'2\tpush button\tFrmQuattro\thidden'
[[ $(grep -c $'^2\tlabel\t' "$OUT/menu.txt") -ge 8 ]] || fail "menu: fewer than eight labels"
! grep -q $'^2\t[a-z ]*\t\t' "$OUT/menu.txt" || fail "menu: an object without a name is listed"
table menu NIMBRA

# "In viaggio": the painted answer boxes and the hidden marks over them.
read -r mx my < <(window_origin "$menu")
xdotool mousemove $((mx + 600)) $((my + 212)) click 1  # "In viaggio" (512..713, 192..233)
wait_for_window "In Viaggio" >/dev/null || { kill -0 $pid || fail "the program ended after the click"; screenshot "$OUT/after-click.png" "$menu"; fail "In viaggio did not open"; }
/usr/bin/python3 "$HERE/atspi_tree.py" 2 >"$OUT/inviaggio.txt" || fail "no accessibility tree for In viaggio"
has inviaggio $'1\tframe\tIn Viaggio\tshowing'
has inviaggio $'2\tlabel\tCorretti\tshowing'
has inviaggio $'2\tpush button\tControlla\tshowing'
table inviaggio "In Viaggio"
marks=$(grep -c $'^2\tlabel\tX\thidden' "$OUT/inviaggio.txt")
[[ $marks -eq 9 ]] || fail "In viaggio: $marks hidden marks, not 9"

# "Fattori climatici" opened and played with accessible actions alone, as a switch device
# or a screen reader does: the right effect box, then "Controlla".
play() { /usr/bin/python3 "$HERE/atspi_play.py" "$@"; }
play press NIMBRA "push button" "Fattori climatici" || fail "no action opens Fattori climatici"
wait_for_window "Fattori Climatici" >/dev/null || fail "the menu button's action did not open Fattori climatici"
/usr/bin/python3 "$HERE/atspi_tree.py" 3 >"$OUT/fattori.txt" || fail "no accessibility tree for Fattori climatici"
table fattori "Fattori Climatici"
verdict=$(play fattori) || fail "Fattori climatici could not be played through AT-SPI"
[[ $verdict == "Eccezionale !!!" ]] || fail "Fattori climatici through AT-SPI: the status line says \"$verdict\""

# One ingredient into the pot with keys alone: Tab to the first card, Space on it; the first
# pot place (LblIngr(0), at 112,248 in the window), "posto 1" while empty, then names that
# ingredient after its number.
play press NIMBRA "push button" "Gli ingredienti del clima" || fail "no action opens the pot"
pot=$(wait_for_window "Gli ingredienti del clima") || fail "the menu button's action did not open the pot"
/usr/bin/python3 "$HERE/atspi_tree.py" 4 >"$OUT/pot.txt" || fail "no accessibility tree for the pot"
table pot "Gli ingredienti del clima"
xdotool windowraise "$pot" windowfocus --sync "$pot"
IFS=$'\t' read -r ingredient placed < <(play pot-key 112 248) || fail "no card took the focus"
[[ -n $ingredient && $placed == "posto 1: $ingredient" ]] || fail "Space on the card \"$ingredient\": the first pot place holds \"$placed\""
xvfb_stop
echo PASS

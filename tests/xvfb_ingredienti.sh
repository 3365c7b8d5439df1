#!/usr/bin/env bash
# "Gli ingredienti del clima" played with a real mouse on a real X server: the third menu
# button opens the pot, cards are dragged into it (left and right button), the pot is
# checked, the wrong ingredient is taken out with a double click, a right one goes in, and
# the second check is "Eccezionale!!!". Every step is judged on the window's own pixels.
#   bash xvfb_ingredienti.sh <nimbra binary> <scratch dir>
set -euo pipefail

bin=$1
scratch=$2
mkdir -p "$scratch"
rm -f "$scratch"/*.png

for tool in Xvfb xdotool xwd xdpyinfo convert; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 1; }
done

runtime=$(mktemp -d)
chmod 700 "$runtime"
xvfb_pid=""
app_pid=""
cleanup() {
  [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$runtime"
}
trap cleanup EXIT

# A display of our own, so this runs beside other X tests.
display=""
for n in $(seq 80 160); do
  [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
  # -noreset: the server would otherwise reset whenever its last client goes, under a tool
  # connecting in that moment.
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp -noreset >"$scratch/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do
    kill -0 "$xvfb_pid" 2>/dev/null || break
    DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 && { display=":$n"; break; }
    sleep 0.1
  done
  [[ -n "$display" ]] && break
  kill "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
done
[[ -n "$display" ]] || { echo "no free X display" >&2; exit 1; }
export DISPLAY=$display
export XDG_RUNTIME_DIR=$runtime

fail() { echo "FAIL: $*" >&2; exit 1; }

"$bin" &
app_pid=$!

window_origin() {  # prints "X Y" of a window's client area
  local geo
  geo=$(xdotool getwindowgeometry --shell "$1")
  echo "$(sed -n 's/^X=//p' <<<"$geo") $(sed -n 's/^Y=//p' <<<"$geo")"
}

menu=$(timeout 15 xdotool search --sync --name '^NIMBRA$' | head -n1) || fail "the menu did not open"
sleep 0.5
read -r mx my < <(window_origin "$menu")
# Third menu button, "Gli ingredienti del clima" (client px 480..681, 272..313).
xdotool mousemove $((mx + 580)) $((my + 292)) click 1
win=$(timeout 15 xdotool search --sync --name '^Gli ingredienti del clima$' | head -n1) \
  || fail "the pot window did not open"
sleep 0.8
read -r ox oy < <(window_origin "$win")

# Positions in the window's client area, in pixels.
card_x() { local left=(400 568 400 568 568 400 568 400 400 568 400 568); echo $((${left[$1]} + 25)); }
card_y() { local row=(0 5 2 3 1 5 0 1 3 2 4 5); echo $((96 + 48 * ${row[$1]} + 23)); }
pot_x=201; pot_y=236          # middle of the pot, on place 1
bare_pot_x=60; bare_pot_y=150  # the pot picture away from every place
place0=(112 248 65 33)        # LblIngr(0)
place1=(176 232 73 33)        # LblIngr(1)
smile=(400 384 110 100)       # Image3
status_below_first_line=(8 386 385 63)  # Label4 under its first line

shot() {  # the window's own pixels (a new window over another reads black from the root on Xvfb)
  sleep 0.4
  xwd -id "$win" -silent | convert xwd:- "$scratch/$1.png"
}

# Pixels of one colour (small tolerance for antialiasing) inside a rectangle of a shot.
count() {  # shot colour x y w h
  convert "$scratch/$1.png" -crop "${5}x${6}+${3}+${4}" +repage -alpha off -fuzz 8% \
    -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:int(mean*w*h+0.5)]' info:
}
cyan='#00FFFF'; yellow='#FFFF00'; blue='#0000FF'; smiley='#FFE43A'

drag() {  # card button [x y of the drop, the pot by default]
  local x0 y0 x1=${3:-$pot_x} y1=${4:-$pot_y} s
  x0=$(card_x "$1"); y0=$(card_y "$1")
  xdotool mousemove $((ox + x0)) $((oy + y0)); sleep 0.15
  xdotool mousedown "$2"; sleep 0.25
  for s in 1 2 3 4 5 6; do
    xdotool mousemove $((ox + x0 + (x1 - x0) * s / 6)) $((oy + y0 + (y1 - y0) * s / 6))
    sleep 0.08
  done
  sleep 0.15
  xdotool mouseup "$2"; sleep 0.3
}
controlla() { xdotool mousemove $((ox + 652)) $((oy + 472)) click 1; sleep 0.3; }

shot 0-open
[[ $(count 0-open "$cyan" "${place0[@]}") -eq 0 ]] || fail "the pot is not empty at the start"

# Let go on the status line, on a name card and on the card itself: nothing goes in.
drag 7 1 100 380
drag 7 1 480 200
drag 7 3 "$(card_x 7)" "$(card_y 7)"
shot 0-dropped-elsewhere
[[ $(count 0-dropped-elsewhere "$cyan" 8 120 386 233) -eq 0 ]] || fail "a drop off the pot put a name in it"

# One real drag onto the bare pot picture: "Vulcani" lands in place 0, and only there.
drag 7 1 "$bare_pot_x" "$bare_pot_y"
shot 1-first-drop
n=$(count 1-first-drop "$cyan" "${place0[@]}")
[[ $n -gt 20 ]] || fail "no name in place 0 after the drag ($n cyan pixels)"
[[ $(count 1-first-drop "$cyan" "${place1[@]}") -eq 0 ]] || fail "place 1 filled by one drag"

# Six right ingredients, let go on place 1 (the first empty place fills); the last one
# dragged with the right button.
for card in 0 1 2 3 4; do drag "$card" 1; done
drag 5 3
shot 2-full
[[ $(count 2-full "$cyan" "${place1[@]}") -gt 20 ]] || fail "place 1 empty after seven drags"

controlla
shot 3-six-right
[[ $(count 3-six-right "$yellow" "${place0[@]}") -gt 20 ]] || fail "\"Vulcani\" is not yellow after the check"
[[ $(count 3-six-right "$smiley" "${smile[@]}") -gt 300 ]] || fail "no smiling face for six right"
[[ $(count 3-six-right "$blue" "${status_below_first_line[@]}") -gt 50 ]] \
  || fail "the verdict for six right is not a three-line text"

# Out with the wrong one, in with the seventh right one.
xdotool mousemove $((ox + place0[0] + 20)) $((oy + place0[1] + 10)) click --repeat 2 --delay 80 1
shot 4-taken-out
[[ $(count 4-taken-out "$yellow" "${place0[@]}") -eq 0 ]] || fail "the double click left \"Vulcani\" in the pot"
[[ $(count 4-taken-out "$smiley" "${smile[@]}") -lt 20 ]] || fail "the face stayed after the double click"

drag 6 1
controlla
shot 5-eccezionale
[[ $(count 5-eccezionale "$cyan" "${place0[@]}") -gt 20 ]] || fail "place 0 not refilled in cyan"
[[ $(count 5-eccezionale "$yellow" "${place0[@]}") -eq 0 ]] || fail "a right ingredient is yellow"
[[ $(count 5-eccezionale "$smiley" "${smile[@]}") -gt 300 ]] || fail "no smiling face for seven right"
[[ $(count 5-eccezionale "$blue" 8 360 385 24) -gt 50 ]] || fail "no verdict in the status line"
[[ $(count 5-eccezionale "$blue" "${status_below_first_line[@]}") -eq 0 ]] \
  || fail "the verdict for seven right is not the one-line \"Eccezionale!!!\""

kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
echo "PASS: pot filled by mouse drags, checked, corrected and judged \"Eccezionale!!!\" (shots in $scratch)"

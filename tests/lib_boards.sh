# What the board tests share: their start (the program and the output folder from the command
# line, the first X server), one start of the program under --scala, its menu and each activity
# opened from it checked against the part of the screen the board shows.
# Sourced by tests/xvfb_boards.sh and tests/xvfb_classroom.sh with their arguments
# (<nimbra> [output dir]); SW, SH (the screen the windows should fill) and AREA before a start.
NIMBRA=$1; OUT=${2:-$(mktemp -d)}; mkdir -p "$OUT"
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$SRC/tests/lib_xvfb.sh"
xvfb_start

PANEL=40
# Each screen size is a server of its own; the first one only lends the test its set-up.
new_screen() {  # WxH
  kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null
  xvfb_server "$1x24"
}

# The outer rectangle of a window, frame included: x y w h.
outer() {
  local x y w h l=0 r=0 t=0 b=0 e
  read -r x y < <(window_origin "$1")
  read -r w h < <(xwininfo -id "$1" | awk '/^  Width:/{w=$2} /^  Height:/{h=$2} END{print w, h}')
  e=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ,)
  [[ -n $e ]] && read -r l r t b <<<"$e"
  echo $((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))
}

# Checks one window: wholly inside the area (x0 y0 x1 y1); with "fill", as large as the
# screen allows: the side that meets the screen's edge covers at least 80 % of it.
check_window() {  # label window-id fill|- x0 y0 x1 y1
  local label=$1 id=$2 fill=$3 x0=$4 y0=$5 x1=$6 y1=$7 x y w h cw ch
  read -r x y w h < <(outer "$id")
  read -r cw ch < <(xwininfo -id "$id" | awk '/^  Width:/{w=$2} /^  Height:/{h=$2} END{print w, h}')
  ((x >= x0 && y >= y0 && x + w <= x1 && y + h <= y1)) \
    || fail "$label: ${w}x$h at $x,$y is not wholly inside $x0,$y0-$x1,$y1"
  if [[ $fill == fill ]]; then
    awk -v w="$cw" -v h="$ch" -v W="$SW" -v H="$SH" 'BEGIN{exit !(w / W >= 0.8 || h / H >= 0.8)}' \
      || fail "$label: ${cw}x$ch does not fill the ${SW}x$SH screen"
  fi
  echo "  $label: ${cw}x$ch, outer ${w}x$h at $x,$y"
}

# Where the menu's buttons lie on its unscaled page: "In viaggio", "Fattori climatici",
# "Gli ingredienti del clima", and the titles of the windows they open.
buttons=("612 212" "596 252" "580 292")
titles=("In Viaggio" "Fattori Climatici" "Gli ingredienti del clima")

# What the board shows (CROP, WxH+X+Y, of the screen, or all of it). xwd's picture of the root
# comes out black here once two of the program's windows are open; ImageMagick's does not.
screen_view() {  # file
  import -window root png:- | convert png:- ${CROP:+-crop "$CROP" +repage} "$1"
}

# One start: the menu, then each activity opened from it and closed again. PREFIX goes before
# the program (env with the row's variables).
PREFIX=()
try_start() {  # label fill|-|menu (the menu alone) arguments...
  local label=$1 fill=$2; shift 2
  "${PREFIX[@]}" "$NIMBRA" "$@" 2>"$OUT/stderr.txt" & local pid=$!
  local menu; menu=$(wait_for_window NIMBRA) || fail "$label: no menu"
  sleep 0.5
  check_window "$label, menu" "$menu" "$fill" $AREA
  [[ $SHOT == "$label" ]] && screen_view "$OUT/${label// /_}-menu.png"
  local cw; cw=$(xwininfo -id "$menu" | awk '/^  Width:/{print $2}')
  FACTOR=$(awk -v w="$cw" 'BEGIN{printf "%.2f", w / 715}')
  local i mx my bx by win
  [[ $fill == menu ]] && { kill_program "$pid"; return; }
  for i in 0 1 2; do
    read -r mx my < <(window_origin "$menu")
    read -r bx by <<<"${buttons[$i]}"
    xdotool mousemove $((mx + bx * cw / 715)) $((my + by * cw / 715)) click 1
    win=$(wait_for_window "${titles[$i]}" 20) || fail "$label: \"${titles[$i]}\" did not open"
    sleep 0.5
    if [[ $i == 0 && $SHOT == "$label" ]]; then  # once the window has painted its page
      for _ in $(seq 20); do
        screenshot "$OUT/${label// /_}-inviaggio.png" "$win"
        (($(colour_count "$OUT/${label// /_}-inviaggio.png") > 30)) && break; sleep 0.5
      done
      # The whole of what the board shows, with the window over the menu.
      screen_view "$OUT/${label// /_}-inviaggio-screen.png"
    fi
    check_window "$label, ${titles[$i]}" "$win" "$fill" $AREA
    /usr/bin/python3 "$SRC/tests/wm_close.py" "$win"
    for _ in $(seq 50); do [[ -z $(windows_named "${titles[$i]}") ]] && break; sleep 0.1; done
  done
  kill_program "$pid"
}

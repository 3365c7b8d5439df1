#!/usr/bin/env bash
# --scala auto on the screens classroom boards have, from a 1024 x 768 projector to a 4K
# panel: the menu and each activity window opened from it lie wholly on the screen (frame
# included) and fill it; --scala 3 is reduced where it would not fit, with one line on
# standard error, and every window still lies wholly on the screen, at that factor. Each screen is tried bare
# (Xvfb, no window manager) and under openbox with a 40-pixel panel at the top, where the
# work area and the window frames are real; then once on a HiDPI desktop.
set -uo pipefail
NIMBRA=$1; OUT=${2:-$(mktemp -d)}; mkdir -p "$OUT"
SRC=$(cd "$(dirname "$0")/.." && pwd)
source "$SRC/tests/lib_xvfb.sh"

PANEL=40
xvfb_start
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

# One start: the menu, then each activity opened from it and closed again.
try_start() {  # label fill|- arguments...
  local label=$1 fill=$2; shift 2
  "$NIMBRA" "$@" 2>"$OUT/stderr.txt" & local pid=$!
  local menu; menu=$(wait_for_window NIMBRA) || fail "$label: no menu"
  sleep 0.5
  check_window "$label, menu" "$menu" "$fill" $AREA
  [[ $SHOT == "$label" ]] && screenshot "$OUT/${label// /_}-menu.png"
  local cw; cw=$(xwininfo -id "$menu" | awk '/^  Width:/{print $2}')
  FACTOR=$(awk -v w="$cw" 'BEGIN{printf "%.2f", w / 715}')
  local i mx my bx by win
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
    fi
    check_window "$label, ${titles[$i]}" "$win" "$fill" $AREA
    /usr/bin/python3 "$SRC/tests/wm_close.py" "$win"
    for _ in $(seq 50); do [[ -z $(windows_named "${titles[$i]}") ]] && break; sleep 0.1; done
  done
  kill_program "$pid"
}

while read -r size <&3; do
  SW=${size%x*} SH=${size#*x}
  for desk in bare openbox; do
    new_screen "$size"
    AREA="0 0 $SW $SH"
    if [[ $desk == openbox ]]; then
      openbox --sm-disable >/dev/null 2>&1 & wm=$!
      # Openbox publishes the work area once it manages the screen; a panel mapped before may go unseen.
      for _ in $(seq 100); do xprop -root _NET_WORKAREA 2>/dev/null | grep -q = && break; sleep 0.1; done
      /usr/bin/python3 "$SRC/tests/fake_panel.py" "$PANEL" & panel=$!
      for _ in $(seq 100); do [[ $(xprop -root _NET_WORKAREA 2>/dev/null) == *"= 0, $PANEL, "* ]] && break; sleep 0.1; done
      [[ $(xprop -root _NET_WORKAREA) == *"= 0, $PANEL, $SW, $((SH - PANEL))"* ]] \
        || fail "$size: openbox did not keep the panel clear: $(xprop -root _NET_WORKAREA); $(xwininfo -root -children | grep -c '"panel"') panel"
      AREA="0 $PANEL $SW $SH"
    fi
    SHOT=""; [[ $size == 1024x768 || $size == 3840x2160 ]] && SHOT="$size $desk auto"
    try_start "$size $desk auto" fill --scala auto
    echo "$size $desk: --scala auto uses $FACTOR"
    [[ ! -s $OUT/stderr.txt ]] || fail "$size $desk: --scala auto printed $(cat "$OUT/stderr.txt")"
    auto=$FACTOR
    try_start "$size $desk 3" - --scala 3
    if awk -v a="$auto" 'BEGIN{exit !(a >= 3)}'; then
      [[ $FACTOR == 3.00 && ! -s $OUT/stderr.txt ]] || fail "$size: --scala 3 fits, yet became $FACTOR"
    else
      [[ $FACTOR == "$auto" ]] || fail "$size $desk: --scala 3 became $FACTOR, not the auto factor $auto"
      want="nimbra: --scala 3 è troppo grande per questo schermo: uso ${auto/./,}"
      [[ $(cat "$OUT/stderr.txt") == "$want" ]] || fail "$size $desk: stderr is \"$(cat "$OUT/stderr.txt")\", want \"$want\""
    fi
    if [[ $desk == openbox ]]; then kill "$panel" "$wm"; wait "$panel" "$wm" 2>/dev/null; fi
  done
done 3<<'EOF'
1024x768
1280x800
1366x768
1920x1080
3840x2160
EOF

# A HiDPI desktop (Xft.dpi 192): Qt doubles every window by itself, and auto counts that in.
new_screen 3840x2160
AREA="0 0 3840 2160" SHOT=""
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	192"
try_start "3840x2160 at 192 dpi, auto" fill --scala auto
awk -v f="$FACTOR" 'BEGIN{exit !(f > 4)}' || fail "at 192 dpi the menu grew only $FACTOR times"
echo "3840x2160 at 192 dpi: --scala auto uses $(awk -v f="$FACTOR" 'BEGIN{printf "%.2f", f / 2}') on top of Qt's 2"

# Without options nothing changes: 715 x 498 on the largest screen too.
new_screen 3840x2160
"$NIMBRA" & pid=$!
menu=$(wait_for_window NIMBRA) || fail "no menu without options"
[[ $(xwininfo -id "$menu" | awk '/^  Width:/{w=$2} /^  Height:/{h=$2} END{print w "x" h}') == 715x498 ]] \
  || fail "without options the menu is not 715x498"
kill -9 "$pid"; wait "$pid" 2>/dev/null
echo PASS

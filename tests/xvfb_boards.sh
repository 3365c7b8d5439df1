#!/usr/bin/env bash
# --scala auto on the screens classroom boards have, from a 1024 x 768 projector to a 4K
# panel: the menu and each activity window opened from it lie wholly on the screen (frame
# included) and fill it; --scala 3 is reduced where it would not fit, with one line on
# standard error, and every window still lies wholly on the screen, at that factor. Each screen is tried bare
# (Xvfb, no window manager) and under openbox with a 40-pixel panel at the top, where the
# work area and the window frames are real; then once on a HiDPI desktop.
set -uo pipefail
source "$(dirname "$0")/lib_boards.sh" "$@"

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
kill_program "$pid"
echo PASS

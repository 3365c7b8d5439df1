#!/usr/bin/env bash
# --scala auto on the wiring and settings classrooms really have: a laptop mirrored on a
# projector, monitors away from the origin, Qt's own scale from Xft.dpi written as a decimal,
# from XSETTINGS and from its environment variables, a platform list, a work area off the
# screen. Each row is the real program under Xvfb, bare or under openbox with a panel.
set -uo pipefail
source "$(dirname "$0")/lib_boards.sh" "$@"

# Classroom wiring, one row each: name | screen | monitors (the first is Qt's first) | DPI
# (xrdb:VALUE for Xft.dpi, xsettings:VALUE for Xft/DPI in 1024ths) | desktop (bare, or openbox
# with a 40-pixel panel) | environment | Qt's own factor there | what the board shows (x0 y0 x1 y1).
# In each, with --scala auto the menu and every activity lie wholly inside what every monitor
# shows and inside the work area, and fill it; --scala 4 is reduced with one line naming the
# factor, and the windows are drawn at that factor times Qt's own.
rows=$(cat <<'EOF'
C mirrored projector|1366x768|laptop:1366x768+0+0 proj:1024x768+0+0|-|bare|-|1|0 0 1024 768
C mirrored projector, openbox|1366x768|laptop:1366x768+0+0 proj:1024x768+0+0|-|openbox|-|1|0 40 1024 768
A Xft.dpi 144.0|1920x1080|-|xrdb:144.0|bare|-|1.5|0 0 1920 1080
A Xft.dpi 105.6, top panel|1366x768|-|xrdb:105.59999999999999|openbox|-|1.104167|0 40 1366 768
A' XSETTINGS Xft/DPI 144|1366x768|-|xsettings:147456|bare|-|1.5|0 0 1366 768
B Xft.dpi 90, 1024x600 dock|1024x600|-|xrdb:90|openbox|-|1|0 40 1024 600
D no monitor at the origin|3286x1392|laptop:1366x768+0+312 tv:1920x1080+1366+0|-|bare|-|1|0 312 1366 1080
D no monitor at the origin, openbox|3286x1392|laptop:1366x768+0+312 tv:1920x1080+1366+0|-|openbox|-|1|0 312 1366 1080
E QT_SCREEN_SCALE_FACTORS=2|1366x768|-|-|bare|QT_SCREEN_SCALE_FACTORS=2|2|0 0 1366 768
E QT_FONT_DPI=144|1366x768|-|-|bare|QT_FONT_DPI=144|1.5|0 0 1366 768
E rounding policy Round|1366x768|-|xrdb:144|bare|QT_SCALE_FACTOR_ROUNDING_POLICY=Round|2|0 0 1366 768
E QT_ENABLE_HIGHDPI_SCALING=yes|1366x768|-|xrdb:144|bare|QT_ENABLE_HIGHDPI_SCALING=yes|1.5|0 0 1366 768
E QT_SCALE_FACTOR=3 is replaced|1366x768|-|-|bare|QT_SCALE_FACTOR=3|1|0 0 1366 768
G QT_QPA_PLATFORM=wayland;xcb|1366x768|-|-|bare|QT_QPA_PLATFORM=wayland;xcb|1|0 0 1366 768
G QT_QPA_PLATFORM=XCB|1366x768|-|-|bare|QT_QPA_PLATFORM=XCB|1|0 0 1366 768
EOF
)
while IFS='|' read -r name size monitors dpi desk envs qt visible <&3; do
  new_screen "$size"
  if [[ $monitors != - ]]; then
    output=screen
    for m in $monitors; do  # NAME:WxH+X+Y, at about 96 dpi
      read -r mn mw mh mx my < <(sed 's/[:x+]/ /g' <<<"$m")
      xrandr --setmonitor "$mn" "$mw/$((mw * 254 / 960))x$mh/$((mh * 254 / 960))+$mx+$my" "$output" >/dev/null \
        || fail "$name: xrandr --setmonitor $m"
      output=none
    done
  fi
  case $dpi in
    xrdb:*) xrdb -nocpp -merge <<<"Xft.dpi: ${dpi#xrdb:}" ;;
    xsettings:*)
      /usr/bin/python3 "$SRC/tests/xsettings_owner.py" "Xft/DPI=${dpi#xsettings:}" >"$OUT/xsettings.txt" & xs=$!
      for _ in $(seq 100); do grep -q ready "$OUT/xsettings.txt" && break; sleep 0.05; done ;;
  esac
  read -r x0 y0 x1 y1 <<<"$visible"
  SW=$((x1 - x0)) SH=$((y1 - y0))
  # The panel lies along the top of the whole screen.
  if [[ $desk == openbox ]]; then
    openbox --sm-disable >/dev/null 2>&1 & wm=$!
    for _ in $(seq 100); do xprop -root _NET_WORKAREA 2>/dev/null | grep -q = && break; sleep 0.1; done
    /usr/bin/python3 "$SRC/tests/fake_panel.py" "$PANEL" & panel=$!
    for _ in $(seq 100); do [[ $(xprop -root _NET_WORKAREA 2>/dev/null) == *"= 0, $PANEL, "* ]] && break; sleep 0.1; done
    [[ $(xprop -root _NET_WORKAREA) == *"= 0, $PANEL, "* ]] || fail "$name: openbox did not keep the panel clear"
  fi
  # The pictures show the panel too.
  AREA="$x0 $y0 $x1 $y1" CROP="${SW}x$SH+$x0+$y0" SHOT=""
  [[ $desk == openbox && $y0 == "$PANEL" ]] && CROP="${SW}x$((SH + PANEL))+$x0+0"
  [[ $name == "C mirrored projector" || $name == "B Xft.dpi 90, 1024x600 dock" ]] && SHOT="$name auto"
  PREFIX=(env); [[ $envs != - ]] && PREFIX+=("$envs")
  try_start "$name auto" fill --scala auto
  # Qt may say something of its own (that there is no Wayland), the program nothing.
  ! grep -q '^nimbra' "$OUT/stderr.txt" || fail "$name: --scala auto printed $(cat "$OUT/stderr.txt")"
  total=$FACTOR
  try_start "$name 4" menu --scala 4
  used=$(sed -n 's/^nimbra: --scala 4 è troppo grande per questo schermo: uso \([0-9]*,[0-9]*\)$/\1/p' "$OUT/stderr.txt")
  [[ -n $used ]] || fail "$name: --scala 4 printed \"$(cat "$OUT/stderr.txt")\""
  awk -v u="${used/,/.}" -v q="$qt" -v f="$FACTOR" 'BEGIN{d = u * q - f; exit !(d < 0.01 && d > -0.01)}' \
    || fail "$name: --scala 4 said it uses $used, but the windows are drawn $FACTOR times (Qt's own $qt)"
  echo "$name: --scala auto draws $total times (Qt's own $qt); --scala 4 uses $used"
  if [[ $desk == openbox ]]; then kill "$panel" "$wm"; wait "$panel" "$wm" 2>/dev/null; fi
  [[ $dpi == xsettings:* ]] && { kill "$xs"; wait "$xs" 2>/dev/null; }
done 3<<<"$rows"
CROP="" PREFIX=()

# A work area that lies mostly off the screen, as a broken panel may announce it: the windows
# still open wholly on the screen.
new_screen 1024x768
SW=1024 SH=768 AREA="0 0 1024 768" SHOT=""
xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA 1000,700,24,68
try_start "a work area off the screen" - --scala auto
echo "a work area off the screen: the windows stay on it, drawn $FACTOR times"
echo PASS

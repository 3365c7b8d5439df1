#!/usr/bin/env bash
# The Windows release run under Wine on Xvfb, in a throwaway Wine prefix:
# - nimbra.exe itself: 64-bit GUI program, stripped, only Windows DLLs, icon and version record;
# - the portable zip holds only nimbra.exe and the licence; that nimbra.exe shows the menu
#   "NIMBRA" with a 715 x 498 client area that looks like the Linux build's, opens "Fattori
#   climatici" on a click, fills the pot on a mouse drag, refuses a second start until OK while
#   the first stays, starts again after the first is killed, and asks "Uscita" on the close box
#   where Return answers No;
# - the installer, silent, per user and for all users: files, Start-menu shortcuts and the
#   "Programs and Features" entry, the installed program's menu, then a silent uninstall that
#   leaves nothing;
# - the installer's deployment cases: tests/wine_installer.sh.
#   bash tests/wine_windows.sh <dir with the Windows release> <Linux nimbra> [scratch dir]
set -uo pipefail
WIN=$(cd "$1" && pwd); LINUX=$(realpath "$2"); OUT=${3:-$(mktemp -d)}; mkdir -p "$OUT"; OUT=$(cd "$OUT" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib_xvfb.sh"

for f in nimbra.exe nimbra-1.00-setup.exe nimbra-1.00-portable.zip; do
  [[ -f $WIN/$f ]] || fail "$WIN/$f is missing: run scripts/windows.sh"
done

# The executable as Windows reads it.
/usr/bin/python3 "$HERE/pe_check.py" "$WIN/nimbra.exe" || fail "nimbra.exe is not a proper Windows program"

source "$HERE/lib_wine.sh"
xvfb_start
trap 'wine_prefix_stop; xvfb_stop' EXIT
wine_prefix_start || fail "no Wine prefix could be made"

c_drive=$WINEPREFIX/drive_c
user_dir=$c_drive/users/$(id -un)

client_size() { xwininfo -id "$1" | awk '/^  Width:/{w=$2} /^  Height:/{h=$2} END{print w "x" h}'; }

# How far a screenshot is from the Linux build's menu, as the largest RMSE (0 equal, 1 opposite)
# over a grid of 8 x 6 tiles. The page's blank colour is the system's window colour, which Wine
# and Qt's Linux style set apart, so it is first mapped onto the Linux one; a 1-pixel blur then
# makes the last pixel of letter shapes count little. The same program on Wine scores about
# 0.07 at worst (antialiasing of the large title); the pencil or the licence text missing
# scores 0.15 or more in its tiles.
menu_difference() {  # shot
  local page_linux page_wine worst=0 i d
  page_linux=$(convert "$OUT/linux-menu.png" -format '%[pixel:p{650,5}]' info:)
  page_wine=$(convert "$1" -format '%[pixel:p{650,5}]' info:)
  local tiles; tiles=$(mktemp -d)
  convert "$1" -crop 715x498+0+0 +repage -fill "$page_linux" -opaque "$page_wine" -blur 0x1 \
    -crop 8x6@ +repage +adjoin "$tiles/a-%02d.png"
  convert "$OUT/linux-menu.png" -crop 715x498+0+0 +repage -blur 0x1 \
    -crop 8x6@ +repage +adjoin "$tiles/b-%02d.png"
  for i in $(seq -w 0 47); do
    d=$(compare -metric RMSE "$tiles/a-$i.png" "$tiles/b-$i.png" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p')
    worst=$(awk -v a="$worst" -v b="${d:-1}" 'BEGIN { print (b > a) ? b : a }')
  done
  rm -rf "$tiles"
  echo "$worst"
}
MAX_MENU_DIFFERENCE=0.10

# Starts an exe and checks its menu; sets MENU_PID and MENU_WIN.
start_menu() {  # exe name-for-shots
  wine "$1" >/dev/null 2>&1 &
  MENU_PID=$!
  local menu
  menu=$(wait_for_window NIMBRA 60) || fail "$2: the menu never mapped"
  sleep 1
  [[ $(client_size "$menu") == 715x498 ]] || fail "$2: the menu's client area is $(client_size "$menu"), not 715x498"
  # Mapped is not yet painted: on a busy machine the pictures can come seconds later. Looked at
  # again until it matches, for at most 20 s.
  local d deadline=$((SECONDS + 20))
  while :; do
    screenshot "$OUT/$2-menu.png" "$menu"
    d=$(menu_difference "$OUT/$2-menu.png")
    awk -v d="$d" -v m="$MAX_MENU_DIFFERENCE" 'BEGIN { exit !(d != "" && d <= m) }' && break
    ((SECONDS < deadline)) || fail "$2: the menu does not look like the Linux build's (RMSE $d, see $OUT)"
    sleep 1
  done
  echo "$2: menu differs from the Linux build's by at most RMSE $d in a tile (limit $MAX_MENU_DIFFERENCE)" >&2
  MENU_WIN=$menu
}

# The reference: the Linux build's menu on the same display.
"$LINUX" & linux=$!
menu=$(wait_for_window NIMBRA) || fail "the Linux build's menu never mapped"
sleep 0.5
screenshot "$OUT/linux-menu.png" "$menu"
kill_program "$linux"

# --- The portable zip -------------------------------------------------------------------------
portable=$c_drive/portable
mkdir -p "$portable"
[[ $(unzip -Z1 "$WIN/nimbra-1.00-portable.zip" | sort | tr '\n' ' ') == "LICENSE.txt nimbra.exe " ]] \
  || fail "the portable zip holds more or less than nimbra.exe and LICENSE.txt"
unzip -q "$WIN/nimbra-1.00-portable.zip" -d "$portable"

start_menu "$portable/nimbra.exe" portable
first=$MENU_PID menu=$MENU_WIN
read -r mx my < <(window_origin "$menu")

# "Fattori climatici" opens on a click of its menu button.
xdotool mousemove $((mx + 596)) $((my + 252)) click 1
win=$(wait_for_window "Fattori Climatici" 20) || fail "a click on \"Fattori climatici\" opened nothing"
sleep 0.5
read -r w h < <(client_size "$win" | tr x ' ')
((w >= 714 && h >= 490)) || fail "\"Fattori climatici\" has the wrong size (${w}x$h)"
for _ in $(seq 20); do  # painted, on a busy machine some time after mapped
  screenshot "$OUT/portable-fattori.png" "$win"
  (( $(colour_count "$OUT/portable-fattori.png") > 30 )) && break
  sleep 0.5
done
(( $(colour_count "$OUT/portable-fattori.png") > 30 )) || fail "\"Fattori climatici\" is blank"
/usr/bin/python3 "$HERE/wm_close.py" "$win"
wait_no_window "Fattori Climatici" 5 || fail "\"Fattori climatici\" did not close with its close box"

# "Leggi ad alta voce" through SAPI, which Wine only stubs: the switch turns on, then shows
# that no voice is there or speaks; the program answers as before and nothing hangs.
xdotool windowraise "$menu"; sleep 0.3
xdotool mousemove $((mx + 580)) $((my + 460)) click 1
sleep 3
screenshot "$OUT/portable-voice.png" "$menu"
kill -0 "$first" 2>/dev/null || fail "the program ended when the voice was turned on"
xdotool mousemove $((mx + 596)) $((my + 252)) click 1
win=$(wait_for_window "Fattori Climatici" 20) || fail "nothing opened after the voice was turned on"
xdotool mousemove $((mx + 320)) $((my + 480)) click 1  # "Ascolta"
sleep 1
/usr/bin/python3 "$HERE/wm_close.py" "$win"
for _ in $(seq 50); do [[ -z $(windows_named "Fattori Climatici") ]] && break; sleep 0.1; done
[[ -z $(windows_named "Fattori Climatici") ]] || fail "\"Fattori climatici\" did not close after Ascolta"

# A drag of the "Vulcani" card onto the bare pot puts its name in the pot's first place.
xdotool windowraise "$menu"; sleep 0.3
xdotool mousemove $((mx + 580)) $((my + 292)) click 1
win=$(wait_for_window "Gli ingredienti del clima" 20) || fail "the pot window did not open"
sleep 1
read -r ox oy < <(window_origin "$win")
cyan_in_place0() {  # shot: cyan pixels of the first place in the pot (LblIngr(0), 112,248 65x33)
  convert "$1" -crop 65x33+112+248 +repage -alpha off -fuzz 8% \
    -fill black +opaque '#00FFFF' -fill white -opaque '#00FFFF' -format '%[fx:int(mean*w*h+0.5)]' info:
}
screenshot "$OUT/portable-pot-empty.png" "$win"
[[ $(cyan_in_place0 "$OUT/portable-pot-empty.png") -eq 0 ]] || fail "the pot is not empty at the start"
x0=425; y0=$((96 + 48 + 23)); x1=60; y1=150
xdotool mousemove $((ox + x0)) $((oy + y0)); sleep 0.2
xdotool mousedown 1; sleep 0.3
for s in 1 2 3 4 5 6 7 8; do
  xdotool mousemove $((ox + x0 + (x1 - x0) * s / 8)) $((oy + y0 + (y1 - y0) * s / 8)); sleep 0.1
done
sleep 0.2; xdotool mouseup 1; sleep 0.8
for _ in $(seq 10); do  # the drop is painted in the program's own time
  screenshot "$OUT/portable-pot-filled.png" "$win"
  n=$(cyan_in_place0 "$OUT/portable-pot-filled.png")
  ((n > 20)) && break
  sleep 0.5
done
[[ $n -gt 20 ]] || fail "the drag did not fill the pot's first place ($n cyan pixels)"
/usr/bin/python3 "$HERE/wm_close.py" "$win"

# A second start is refused and ends after Return (OK); the first stays.
wine "$portable/nimbra.exe" >/dev/null 2>&1 & second=$!
box=$(wait_for_window Nimbra 60) || fail "no refusal box for the second start"
screenshot "$OUT/portable-refusal.png" "$box"
wine_answer "$box" Return || fail "the refusal box took no OK"
wait_gone "$second" 20 || fail "the second start did not end after OK"
kill -0 "$first" 2>/dev/null || fail "the first instance ended"
[[ $(windows_named NIMBRA | wc -l) -eq 1 ]] || fail "more than one menu"

# The close box asks "Uscita"; Return answers No, then "continuo" is acknowledged.
/usr/bin/python3 "$HERE/wm_close.py" "$menu"
box=$(wait_for_window Uscita 20) || fail "no exit confirmation on the close box"
screenshot "$OUT/portable-uscita.png" "$box"
wine_answer "$box" Return || fail "the exit box took no answer"
box=$(wait_for_window Nimbra 20) || fail "no \"continuo\" after No"
wine_answer "$box" Return || fail "\"continuo\" took no OK"
sleep 0.5
kill -0 "$first" 2>/dev/null || fail "the program ended after No"
[[ -n $(windows_named NIMBRA) ]] || fail "the menu closed after No"

# Killed, the first instance leaves nothing that stops a new start.
kill -9 "$first"; wait "$first" 2>/dev/null
wait_no_window NIMBRA || fail "the killed Nimbra's menu stayed on the screen"
start_menu "$portable/nimbra.exe" portable-after-kill
third=$MENU_PID
[[ -z $(windows_named Nimbra) ]] || fail "a refusal box after the first instance was killed"
kill -9 "$third"; wait "$third" 2>/dev/null
wait_no_window NIMBRA || fail "the killed Nimbra's menu stayed on the screen"
echo "portable: PASS" >&2

# --- Board mode: --scala auto -------------------------------------------------------------------
# On this 1024 x 768 screen the menu lies wholly on it, with room above for the title bar Windows
# puts there, and fills it.
wine "$portable/nimbra.exe" --scala auto >/dev/null 2>&1 & board=$!
menu=$(wait_for_window NIMBRA 60) || fail "--scala auto: the menu never mapped"
sleep 1
read -r bx by < <(window_origin "$menu")
read -r bw bh < <(client_size "$menu" | tr x ' ')
read -r sw sh < <(xwininfo -root | awk '/^  Width:/{w=$2} /^  Height:/{h=$2} END{print w, h}')
screenshot "$OUT/board-menu.png"
((bx >= 0 && by >= 20 && bx + bw <= sw && by + bh <= sh)) \
  || fail "--scala auto: the menu (${bw}x$bh at $bx,$by) is not wholly on the ${sw}x$sh screen"
awk -v w="$bw" -v h="$bh" -v W="$sw" -v H="$sh" 'BEGIN{exit !(w / W >= 0.8 || h / H >= 0.8)}' \
  || fail "--scala auto: the menu (${bw}x$bh) does not fill the ${sw}x$sh screen"
echo "board mode: the menu is ${bw}x$bh at $bx,$by on ${sw}x$sh (factor $(awk -v w="$bw" 'BEGIN{printf "%.2f", w / 715}')): PASS" >&2
kill -9 "$board"; wait "$board" 2>/dev/null

# --- The installer ------------------------------------------------------------------------------
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Nimbra'
reg_values() {  # hive: the entry's values, nothing when there is no entry
  local v
  v=$(wine reg query "$1\\$uninstall_key" 2>/dev/null) || return 0
  tr -d '\r' <<<"$v"
}

check_install() {  # scope dir start-menu hive
  local scope=$1 dir=$2 menu_dir=$3 hive=$4
  [[ $(cd "$dir" 2>/dev/null && ls | sort | tr '\n' ' ') == "LICENSE.txt nimbra.exe uninstall.exe " ]] \
    || fail "$scope: installed files are not nimbra.exe, LICENSE.txt, uninstall.exe ($(ls "$dir" 2>&1))"
  cmp -s "$dir/nimbra.exe" "$WIN/nimbra.exe" || fail "$scope: the installed nimbra.exe differs from the built one"
  [[ -f $menu_dir/Nimbra.lnk ]] || fail "$scope: no Start-menu shortcut \"Nimbra\""
  [[ -f "$menu_dir/Nimbra (LIM).lnk" ]] || fail "$scope: no Start-menu shortcut \"Nimbra (LIM)\""
  strings -el "$menu_dir/Nimbra.lnk" | grep -qi 'nimbra\.exe' || fail "$scope: the shortcut does not start nimbra.exe"
  strings -el "$menu_dir/Nimbra (LIM).lnk" | grep -qx -- '--scala auto' || fail "$scope: \"Nimbra (LIM)\" does not pass --scala auto"
  local values; values=$(reg_values "$hive")
  [[ -n $values ]] || fail "$scope: no \"Programs and Features\" entry under $hive"
  local want
  for want in 'DisplayName REG_SZ Nimbra' 'DisplayVersion REG_SZ 1.00' 'Publisher REG_SZ la squadra di Nimbra' \
              'DisplayIcon REG_SZ .*\\nimbra\.exe,0' 'UninstallString REG_SZ ".*\\uninstall\.exe"' \
              'QuietUninstallString REG_SZ ".*\\uninstall\.exe" /S' 'EstimatedSize REG_DWORD 0x[0-9a-f]{4,}'; do
    grep -Eq "^ +${want// /  *}\$" <<<"$values" || fail "$scope: the uninstall entry lacks $want"$'\n'"$values"
  done
}

check_gone() {  # scope dir start-menu hive
  local scope=$1 dir=$2 menu_dir=$3 hive=$4 gone=0
  for _ in $(seq 100); do  # the uninstaller runs on from a copy of itself in TEMP
    if [[ ! -e $dir && ! -e $menu_dir/Nimbra.lnk && ! -e "$menu_dir/Nimbra (LIM).lnk" ]] && [[ -z $(reg_values "$hive") ]]; then
      gone=1; break
    fi
    sleep 0.3
  done
  ((gone)) || fail "$scope: the silent uninstall left $(ls -d "$dir" "$menu_dir"/Nimbra* 2>/dev/null) $(reg_values "$hive" | head -n1)"
}

# Started by hand, the installer speaks Italian; left on its first page it installs nothing.
wine "$WIN/nimbra-1.00-setup.exe" >/dev/null 2>&1 & setup=$!
win=$(wait_for_window "Installazione di Nimbra" 60) || fail "no installer window titled \"Installazione di Nimbra\""
sleep 0.5
screenshot "$OUT/setup-welcome.png" "$win"
kill -9 "$setup"; wait "$setup" 2>/dev/null

# Per user: no administrator, %LOCALAPPDATA%\Programs\Nimbra, HKCU.
timeout 120 wine "$WIN/nimbra-1.00-setup.exe" /S || fail "the silent install failed"
dir=$user_dir/AppData/Local/Programs/Nimbra
menu_dir="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
check_install "per user" "$dir" "$menu_dir" HKCU
[[ -z $(reg_values HKLM) ]] || fail "per user: an entry under HKLM as well"
start_menu "$dir/nimbra.exe" installed
pid=$MENU_PID
kill -9 "$pid"; wait "$pid" 2>/dev/null
wait_no_window NIMBRA || fail "the killed Nimbra's menu stayed on the screen"
timeout 120 wine "$dir/uninstall.exe" /S || fail "the silent uninstall failed"
check_gone "per user" "$dir" "$menu_dir" HKCU
echo "installer, per user: PASS" >&2

# For all users (the Wine user counts as an administrator): Program Files, HKLM.
timeout 120 wine "$WIN/nimbra-1.00-setup.exe" /S /ALLUSERS || fail "the silent install for all users failed"
dir="$c_drive/Program Files/Nimbra"
menu_dir="$c_drive/ProgramData/Microsoft/Windows/Start Menu/Programs"
check_install "all users" "$dir" "$menu_dir" HKLM
[[ -z $(reg_values HKCU) ]] || fail "all users: an entry under HKCU as well"
timeout 120 wine "$dir/uninstall.exe" /S || fail "the silent uninstall for all users failed"
check_gone "all users" "$dir" "$menu_dir" HKLM
echo "installer, all users: PASS" >&2

# The deployment cases (a running copy, unusable folders, upgrades, exit codes), each in a prefix of its own.
bash "$HERE/wine_installer.sh" "$WIN" "$OUT/installer" || fail "the installer failed a deployment case (see above)"

echo "PASS: Windows release under Wine (shots in $OUT)"

#!/usr/bin/env bash
# The real program under Xvfb: the menu maps, a second start is refused, a crash leaves
# no lock behind, and two starts at once give one menu.
set -uo pipefail
NIMBRA=$1; OUT=${2:-$(mktemp -d)}; mkdir -p "$OUT"
source "$(dirname "$0")/lib_xvfb.sh"
xvfb_start

"$NIMBRA" & first=$!
menu=$(wait_for_window NIMBRA) || fail "the menu never mapped"
sleep 0.3
screenshot "$OUT/menu.png" "$menu"
(( $(colour_count "$OUT/menu.png") > 50 )) || fail "the menu screenshot is blank"
read -r mx my < <(window_origin "$menu")
[[ $mx -eq $(((1024 - 715) / 2)) || $mx -eq $(((1024 - 715 + 1) / 2)) ]] || fail "menu not centred horizontally ($mx)"

# A second start shows the refusal and ends after OK; the first stays.
"$NIMBRA" & second=$!
box=$(wait_for_window Nimbra) || fail "no refusal box for the second start"
screenshot "$OUT/refusal.png" "$box"
answer_box "$box" Return || fail "the refusal box took no OK"
wait_gone "$second" 10 || fail "the second instance did not end after OK"
wait "$second"; [[ $? -eq 0 ]] || fail "the second instance ended with an error"
kill -0 "$first" || fail "the first instance ended"
[[ $(windows_named NIMBRA | wc -l) -eq 1 ]] || fail "more than one menu"

# After SIGKILL of the first instance a new start runs normally.
kill_program "$first"
"$NIMBRA" & third=$!
wait_for_window NIMBRA >/dev/null || fail "no menu after the first instance was killed"
[[ -z $(windows_named Nimbra) ]] || fail "a refusal box after the first instance was killed"
kill_program "$third"

# Leftover, empty or unreadable lock files do not stop a start.
lock="$XDG_RUNTIME_DIR/nimbra.lock"
for state in stale empty unreadable; do
  case $state in
    stale) echo 999999 > "$lock" ;;
    empty) : > "$lock" ;;
    unreadable) chmod 000 "$lock" ;;
  esac
  "$NIMBRA" & pid=$!
  wait_for_window NIMBRA >/dev/null || fail "no menu with a $state lock file"
  [[ -z $(windows_named Nimbra) ]] || fail "refused with a $state lock file"
  kill_program "$pid"
done

# Two starts at the same moment: exactly one menu.
"$NIMBRA" & a=$!
"$NIMBRA" & b=$!
wait_for_window NIMBRA >/dev/null || fail "no menu for two simultaneous starts"
box=$(wait_for_window Nimbra) || fail "no refusal for two simultaneous starts"
sleep 0.5
[[ $(windows_named NIMBRA | wc -l) -eq 1 ]] || fail "two simultaneous starts gave two menus"
answer_box "$box" Return || fail "the refusal box took no OK"
# The refused one ends after OK, in its own time; the other stays.
for _ in $(seq 100); do
  alive=0; for p in $a $b; do kill -0 "$p" 2>/dev/null && alive=$((alive + 1)); done
  ((alive <= 1)) && break
  sleep 0.1
done
[[ $alive -eq 1 ]] || fail "expected exactly one running instance, found $alive"
echo "PASS"

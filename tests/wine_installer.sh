#!/usr/bin/env bash
# The installer in the cases a school's deployment meets, under Wine on Xvfb, each case in a
# fresh Wine prefix. Exit codes are read through cmd.exe, which gives them whole (Unix keeps
# only their low byte):
# - over a running Nimbra: silently 32 and nothing changed, the program still running;
#   interactively the question "Riprova / Annulla" (Riprova asks again while it runs, and goes
#   on once it is closed; Annulla ends with 32);
# - uninstall while running: 32 and nothing removed;
# - "uninstall.exe /S" as the README gives it returns 0 once the program, its shortcuts and its
#   entry are gone, and the folder follows within seconds;
# - /D= a file, a missing drive, a relative path, quoted, not last (267), or a folder that may
#   not be written (5): no files, no entry, no shortcut;
# - folder A, then again without /D= (upgraded in A), then /D= B: one copy, in B, one entry;
# - a failure while writing (the Start-menu folder is a file) ends with 1603 and puts the
#   previous install back as it was;
# - for all users: Program Files, HKLM, an uninstaller whose manifest asks for administrator
#   rights (the per-user one does not), and its silent uninstall.
#   bash tests/wine_installer.sh <dir with the Windows release> [scratch dir]
#   WINE_CASES=REGEX bash tests/wine_installer.sh …   only the cases whose name matches, to
#   repeat one (WINE_CASES=undoes): each case stands alone in its prefix
set -uo pipefail
WIN=$(cd "$1" && pwd); OUT=${2:-$(mktemp -d)}; mkdir -p "$OUT"; OUT=$(cd "$OUT" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib_xvfb.sh"
source "$HERE/lib_wine.sh"
SETUP=$WIN/nimbra-1.00-setup.exe
[[ -f $SETUP && -f $WIN/nimbra.exe ]] || fail "$WIN lacks nimbra.exe or the installer: run scripts/windows.sh"

xvfb_start
trap 'wine_prefix_stop; xvfb_stop' EXIT

uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Nimbra'
per_user='C:\users\'"$(id -un)"'\AppData\Local\Programs\Nimbra'

# A fresh prefix for each case, with the paths the checks look at; false for a case that
# WINE_CASES leaves out.
new_case() {  # name
  wine_case_prefix "$1" || return 1
  cp "$SETUP" "$WINEPREFIX/drive_c/setup.exe"
  USER_MENU="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
  COMMON_MENU="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
  echo "-- $CASE" >&2
}

# A reg.exe that did not run (not one that found no entry) is asked again, and if it never
# answers, says so in what it returns: a read that failed must not pass for an entry that is
# gone, nor make one look different.
entry() {  # hive: the entry's values, nothing when there is none
  local v rc try
  for try in 1 2 3; do
    v=$(wine reg query "$1\\$uninstall_key" 2>&1); rc=$?; v=${v//$'\r'/}
    if ((rc == 0)); then grep -E '^ +[A-Za-z]' <<<"$v"; return 0; fi
    [[ $v == *"Unable to find the specified registry key"* ]] && return 0
  done
  echo "(the $1 entry could not be read: reg ended with $rc: $v)"
}

location() { entry "$1" | sed -n 's/^ *InstallLocation *REG_SZ *//p'; }

# Everything an install consists of, as a text to compare before and after.
state() {  # windows-folder
  local dir; dir=$(unix_path "$1")
  (cd "$dir" 2>/dev/null && for f in *; do [[ -e $f ]] && echo "$f $(md5sum <"$f" | cut -c1-12)"; done)
  ls "$USER_MENU" "$COMMON_MENU" 2>/dev/null | grep -i nimbra
  entry HKCU; entry HKLM
}

# The install as it is now must be the one read before: on a difference, both side by side,
# and whether it was still so a few seconds later (else the program had returned too early).
expect_state() {  # windows-folder before what-went-wrong
  local after later; after=$(state "$1")
  [[ $after == "$2" ]] && return 0
  sleep 5; later=$(state "$1")
  if [[ $later == "$2" ]]; then later="5 s later it was as before: it returned before it had finished"
  elif [[ $later == "$after" ]]; then later="5 s later it was still so"
  else later="5 s later it was different again:"$'\n'"$later"; fi
  fail "$CASE: $3"$'\n'"$(diff -y -W 150 <(echo "-- before"; echo "$2") <(echo "-- after"; echo "$after"))"$'\n'"$later"
}

expect_installed() {  # windows-folder hive start-menu
  local dir; dir=$(unix_path "$1")
  [[ $(cd "$dir" 2>/dev/null && ls | tr '\n' ' ') == "LICENSE.txt nimbra.exe uninstall.exe " ]] \
    || fail "$CASE: $1 holds $(ls "$dir" 2>&1 | tr '\n' ' ')"
  cmp -s "$dir/nimbra.exe" "$WIN/nimbra.exe" || fail "$CASE: $1\\nimbra.exe is not the built one"
  [[ $(location "$2") == "$1" ]] || fail "$CASE: the entry under $2 names $(location "$2"), not $1"
  local lnk
  for lnk in "$3/Nimbra.lnk" "$3/Nimbra (LIM).lnk"; do
    strings -el "$lnk" 2>/dev/null | grep -qiF "$1\\nimbra.exe" || fail "$CASE: $lnk does not start $1\\nimbra.exe"
  done
}

expect_nothing() {  # windows-folder...: no entry, no shortcut, none of the folders
  [[ -z $(entry HKCU)$(entry HKLM) ]] || fail "$CASE: an entry was written"$'\n'"$(entry HKCU)$(entry HKLM)"
  [[ -z $(ls "$USER_MENU" "$COMMON_MENU" 2>/dev/null | grep -i nimbra) ]] || fail "$CASE: a shortcut was made"
  local d
  for d in "$per_user" "$@"; do
    [[ ! -e $(unix_path "$d") ]] || fail "$CASE: $d was made"
  done
}

start_nimbra() {  # windows-folder: starts its nimbra.exe, sets NIMBRA_PID
  wine "$(unix_path "$1")/nimbra.exe" >/dev/null 2>&1 &
  NIMBRA_PID=$!
  wait_for_window NIMBRA 60 >/dev/null || fail "$CASE: the installed Nimbra did not start"
}

still_running() {
  kill -0 "$NIMBRA_PID" 2>/dev/null && [[ -n $(windows_named NIMBRA) ]] || fail "$CASE: Nimbra no longer runs"
}

# The uninstaller's copy in TEMP removes uninstall.exe and the folder after the uninstaller has
# ended: it waits up to a minute for that end, then tries for five seconds. Its own start is a
# Wine process start, seconds long on a busy machine. Waits as long as that may take.
FOLDER_GOES=70
folder_goes() {  # unix-dir
  local deadline=$((SECONDS + FOLDER_GOES))
  while [[ -e $1 ]] && ((SECONDS < deadline)); do sleep 0.2; done
  [[ ! -e $1 ]]
}

width() { xwininfo -id "$1" | awk '/^  Width:/{print $2}'; }
height() { xwininfo -id "$1" | awk '/^  Height:/{print $2}'; }

# --- A running Nimbra ------------------------------------------------------------------------
# Installed, then started: the silent command line is refused with 32 and changes nothing.
refused_while_running() {  # "command line"
  expect 0 'C:\setup.exe /S'
  start_nimbra "$per_user"
  before=$(state "$per_user")
  expect 32 "$1"
  expect_state "$per_user" "$before" "'$1' changed the install"
  still_running
}

if new_case "install over a running copy"; then
  refused_while_running 'C:\setup.exe /S'
  # Interactively: the question, asked again on Riprova while Nimbra runs; Annulla ends with 32.
  LC_ALL=it_IT.UTF-8 wine 'C:\setup.exe' >/dev/null 2>&1 & setup=$!
  box=$(wait_for_window "Installazione di Nimbra" 60) || fail "$CASE: no question about the running copy"
  sleep 0.5
  screenshot "$OUT/running-question.png"
  (( $(width "$box") < 600 )) || fail "$CASE: the installer's pages came before the question"
  wine_answer "$box" Return || fail "$CASE: the question took no Riprova"
  box=$(wait_for_window "Installazione di Nimbra" 20) || fail "$CASE: Riprova did not ask again while Nimbra runs"
  wine_answer "$box" Escape || fail "$CASE: the question took no Annulla"
  wait_gone "$setup" 30 || fail "$CASE: the installer did not end on Annulla"
  wait "$setup"; rc=$?
  [[ $rc == 32 ]] || fail "$CASE: Annulla ended with $rc, not 32"
  expect_state "$per_user" "$before" "Annulla changed the install"
  still_running
  # Closed in the meantime, Riprova goes on to the installer's pages.
  LC_ALL=it_IT.UTF-8 wine 'C:\setup.exe' >/dev/null 2>&1 & setup=$!
  box=$(wait_for_window "Installazione di Nimbra" 60) || fail "$CASE: no question the second time"
  kill -9 "$NIMBRA_PID"; wait "$NIMBRA_PID" 2>/dev/null
  wait_no_window NIMBRA || fail "$CASE: the killed Nimbra's menu stayed on the screen"
  # One key only: Wine may reuse the box's X window for the first page, which must not get it.
  xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box" 2>/dev/null
  xdotool key Return
  page=""
  for _ in $(seq 100); do
    for id in $(windows_named "Installazione di Nimbra"); do
      # the page is far taller than the question (about 360 pixels against 115)
      (( $(width "$id") >= 400 && $(height "$id") >= 300 )) && page=$id
    done
    [[ -n $page ]] && break
    sleep 0.2
  done
  screenshot "$OUT/running-retried.png"
  [[ -n $page ]] || fail "$CASE: Riprova after closing Nimbra did not go on to the installer"
  kill -9 "$setup"; wait "$setup" 2>/dev/null
fi

if new_case "uninstall while running"; then
  refused_while_running "\"$per_user\\uninstall.exe\" /S"
fi

# --- The documented silent uninstall --------------------------------------------------------
if new_case "uninstall.exe /S waits"; then
  expect 0 'C:\setup.exe /S'
  expect 0 "\"$per_user\\uninstall.exe\" /S"
  dir=$(unix_path "$per_user")
  [[ ! -e $dir/nimbra.exe && ! -e $dir/LICENSE.txt ]] || fail "$CASE: it returned before the program was removed"
  [[ -z $(entry HKCU) && -z $(ls "$USER_MENU" | grep -i nimbra) ]] || fail "$CASE: it returned before the entry and the shortcuts were removed"
  folder_goes "$dir" || fail "$CASE: the folder is still there $FOLDER_GOES s later ($(ls "$dir"))"
fi

# --- Folders that cannot be used ------------------------------------------------------------
# A folder this user may not write: a read-only one, or for root (who writes anywhere) a drive
# on sysfs, where nothing can be created.
unwritable() {
  if [[ $(id -u) == 0 ]]; then
    ln -s /sys/kernel "$WINEPREFIX/dosdevices/r:"
    echo 'R:\Nimbra'
  else
    mkdir "$WINEPREFIX/drive_c/sola lettura"; chmod 555 "$WINEPREFIX/drive_c/sola lettura"
    echo 'C:\sola lettura\Nimbra'
  fi
}
while IFS='|' read -r name code args; do
  new_case "/D= $name" || continue
  touch "$WINEPREFIX/drive_c/un file"
  [[ $args == *UNWRITABLE* ]] && args=${args/UNWRITABLE/$(unwritable)}
  expect "$code" "C:\\setup.exe $args"
  expect_nothing 'C:\un file\Nimbra' 'C:\Nimbra' 'C:\Scuola'
  [[ -f $WINEPREFIX/drive_c/un\ file ]] || fail "$CASE: the file was touched"
done <<'CASES'
a file|267|/S /D=C:\un file
below a file|267|/S /D=C:\un file\Nimbra
a missing drive|267|/S /D=Q:\Nimbra
a relative path|267|/S /D=Scuola\Nimbra
quoted|267|/S "/D=C:\Nimbra"
not last|267|/S /D=C:\Nimbra /ALLUSERS
an unwritable folder|5|/S /D=UNWRITABLE
CASES

# --- Upgrades ---------------------------------------------------------------------------------
A='C:\Scuola A\Nimbra'; B='C:\Scuola B\Nimbra'
if new_case "folder A, again, then folder B"; then
  expect 0 "C:\\setup.exe /S /D=$A"
  expect_installed "$A" HKCU "$USER_MENU"
  expect 0 'C:\setup.exe /S'
  expect_installed "$A" HKCU "$USER_MENU"
  [[ ! -e $(unix_path "$per_user") ]] || fail "$CASE: a second copy in the default folder"
  expect 0 "C:\\setup.exe /S /D=$B"
  expect_installed "$B" HKCU "$USER_MENU"
  [[ ! -e $(unix_path "$A") ]] || fail "$CASE: the copy in A was left ($(ls "$(unix_path "$A")"))"
  [[ -z $(entry HKLM) ]] || fail "$CASE: an entry under HKLM as well"
fi

if new_case "a failure while writing undoes the upgrade"; then
  expect 0 "C:\\setup.exe /S /D=$A"
  rm -rf "$USER_MENU"; touch "$USER_MENU"
  before=$(state "$A")
  expect 1603 "C:\\setup.exe /S /D=$B"
  expect_state "$A" "$before" "the previous install was not put back"
  [[ ! -e $(unix_path "$B") ]] || fail "$CASE: $B was left"
fi

# --- For all users ----------------------------------------------------------------------------
# Which rights a program's manifest asks Windows for.
execution_level() {  # exe
  /usr/bin/python3 - "$1" <<'PY'
import re, sys
import pefile
pe = pefile.PE(sys.argv[1])
for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
    if kind.id == pefile.RESOURCE_TYPE["RT_MANIFEST"]:
        for entry in kind.directory.entries:
            for lang in entry.directory.entries:
                text = pe.get_data(lang.data.struct.OffsetToData, lang.data.struct.Size).decode("utf-8", "replace")
                found = re.search(r'requestedExecutionLevel[^>]*level="([^"]+)"', text)
                print(found.group(1) if found else "none")
PY
}

if new_case "all users"; then
  expect 0 'C:\setup.exe /S'
  [[ $(execution_level "$(unix_path "$per_user")/uninstall.exe") == asInvoker ]] \
    || fail "$CASE: the per-user uninstaller asks for $(execution_level "$(unix_path "$per_user")/uninstall.exe")"
  expect 0 'C:\setup.exe /S /ALLUSERS'
  all='C:\Program Files\Nimbra'
  expect_installed "$all" HKLM "$COMMON_MENU"
  level=$(execution_level "$(unix_path "$all")/uninstall.exe")
  [[ $level == requireAdministrator ]] || fail "$CASE: the all-users uninstaller asks for $level, not requireAdministrator"
  expect 0 "\"$all\\uninstall.exe\" /S"
  [[ -z $(entry HKLM) && -z $(ls "$COMMON_MENU" | grep -i nimbra) ]] || fail "$CASE: the all-users entry or shortcuts were left"
  folder_goes "$(unix_path "$all")" || fail "$CASE: Program Files\\Nimbra was left"
  expect_installed "$per_user" HKCU "$USER_MENU"
fi

((CASES_RUN > 0)) || fail "no case matches WINE_CASES='${WINE_CASES:-}'"
echo "PASS: $CASES_RUN installer deployment cases under Wine (shots in $OUT)"

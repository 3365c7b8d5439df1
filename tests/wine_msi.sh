#!/usr/bin/env bash
# The Windows Installer package under Wine's msiexec on Xvfb, in the cases a school's deployment
# meets; exit codes are read through cmd.exe, as a deployment script reads them. An older
# package (0.99) is built here from the same source, for the upgrade and the downgrade:
# - install 0.99: Program Files\Nimbra, the two Start-menu shortcuts, one entry in "Programs and
#   Features" with the publisher, version, help link and folder (the size is the package's
#   ARPSIZE: Wine's msiexec writes 0 where Windows writes it);
# - 1.00 over a running 0.99: 1603 and nothing changed, the program still running; once it is
#   closed, 1.00 upgrades in place: one entry, the new program, which starts from the shortcut's
#   target; 1.00 again changes nothing; 0.99 over 1.00 is refused (1603) and changes nothing;
# - removal while it runs: 1603 and nothing removed; then /x: 0, and nothing of Nimbra left in
#   the files or in the registry (HKLM and HKCU searched for its name and its codes);
# - INSTALLDIR a missing drive, below a file, relative: refused and nothing written;
#   INSTALLDIR another folder: installed there, and removed from there;
# - the NSIS installer's copy first (per user, and for all users): the package refuses (1603)
#   and changes nothing; the package's copy first: the NSIS installer refuses (1638, per user
#   and for all users) and changes nothing. One copy, one entry, whatever the order.
#   bash tests/wine_msi.sh <dir with the Windows release> [scratch dir]
#   WINE_CASES=REGEX bash tests/wine_msi.sh …   only the cases whose name matches
set -uo pipefail
WIN=$(cd "$1" && pwd); OUT=${2:-$(mktemp -d)}; mkdir -p "$OUT"; OUT=$(cd "$OUT" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd); ROOT=$(cd "$HERE/.." && pwd)
source "$HERE/lib_xvfb.sh"
source "$HERE/lib_wine.sh"
MSI=$WIN/nimbra-1.00.msi; SETUP=$WIN/nimbra-1.00-setup.exe
[[ -f $MSI && -f $SETUP && -f $WIN/nimbra.exe ]] || fail "$WIN lacks nimbra.exe, the MSI or the installer: run scripts/windows.sh"

# The UpgradeCode is what ties every version of the package together: once released, it never
# changes, or a new version would install beside the old one instead of replacing it.
UPGRADE_CODE='{6A1C3F0E-5B7D-4E28-9C41-2D8F7A3B9E15}'
property() { msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' -v p="$2" '$1 == p {print $2}'; }
[[ $(property "$MSI" UpgradeCode) == "$UPGRADE_CODE" ]] || fail "the package's UpgradeCode is $(property "$MSI" UpgradeCode), not $UPGRADE_CODE"
# The size that "Programs and Features" shows (Windows would count it; Wine writes 0 instead).
(( $(property "$MSI" ARPSIZE) * 1024 >= $(stat -c %s "$WIN/nimbra.exe") )) || fail "the package's ARPSIZE is $(property "$MSI" ARPSIZE)"
bash "$ROOT/packaging/windows/msi.sh" "$WIN" 0.99 "$OUT/nimbra-0.99.msi" >/dev/null || fail "building the 0.99 package"
OLD_CODE=$(property "$OUT/nimbra-0.99.msi" ProductCode); NEW_CODE=$(property "$MSI" ProductCode)
[[ $OLD_CODE != "$NEW_CODE" && $(property "$OUT/nimbra-0.99.msi" UpgradeCode) == "$UPGRADE_CODE" ]] \
  || fail "0.99 and 1.00 have the product codes $OLD_CODE and $NEW_CODE"

xvfb_start
trap 'wine_prefix_stop; xvfb_stop' EXIT

uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall'
PF='C:\Program Files\Nimbra'
per_user='C:\users\'"$(id -un)"'\AppData\Local\Programs\Nimbra'

new_case() {  # name
  wine_case_prefix "$1" || return 1
  cp "$MSI" "$WINEPREFIX/drive_c/nimbra.msi"
  cp "$OUT/nimbra-0.99.msi" "$WINEPREFIX/drive_c/nimbra-0.99.msi"
  cp "$SETUP" "$WINEPREFIX/drive_c/setup.exe"
  # Wine puts ProgramMenuFolder in the user's Start menu even for a per-machine package
  # (Windows uses the common one): the shortcuts are looked for in both.
  MENUS=("$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
         "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs")
  echo "-- $CASE" >&2
}

# The registry under a key as text (regedit's export), "" when the key is not there. A failed
# export must not pass for a key that is gone: it is tried again, then fails the test.
export_key() {  # full key name
  local file="$WINEPREFIX/drive_c/export.reg"
  for _ in 1 2 3; do
    rm -f "$file"
    timeout 60 wine regedit /E 'C:\export.reg' "$1" >/dev/null 2>&1
    if [[ -f $file ]]; then iconv -f UTF-16 -t UTF-8 "$file" | tr -d '\r'; return 0; fi
    # regedit writes no file for a key that does not exist; reg says which it was
    timeout 60 wine reg query "$1" >/dev/null 2>&1 || return 0
  done
  fail "$CASE: the registry under $1 could not be read"
}

# The "Programs and Features" entries named Nimbra, one line each: hive, key, version, folder.
entries() {
  local hive
  for hive in HKEY_LOCAL_MACHINE HKEY_CURRENT_USER; do
    export_key "$hive\\$uninstall_key" | awk -v h="$hive" '
      /^\[/ { if (name == "\"Nimbra\"") print h, key, version, folder; key = $0; sub(/^.*\\/, "", key); sub(/\]$/, "", key); name = version = folder = "" }
      /^"DisplayName"=/ { name = substr($0, 15) }
      /^"DisplayVersion"=/ { version = substr($0, 18) }
      /^"InstallLocation"=/ { folder = substr($0, 19) }
      END { if (name == "\"Nimbra\"") print h, key, version, folder }'
  done
}

# Everything an install consists of, to compare before and after.
state() {
  local dir d
  for d in "$PF" "$per_user"; do
    dir=$(unix_path "$d")
    (cd "$dir" 2>/dev/null && for f in *; do [[ -e $f ]] && echo "$d\\$f $(md5sum <"$f" | cut -c1-12)"; done)
  done
  ls "${MENUS[@]}" 2>/dev/null | grep -i nimbra
  entries
}
expect_state() {  # before what-went-wrong
  local after; after=$(state)
  [[ $after == "$1" ]] || fail "$CASE: $2"$'\n'"$(diff <(echo "$1") <(echo "$after"))"
}

# A shortcut's strings: Wine writes its target path in the ANSI code page, the rest in UTF-16.
# (Read whole before grep: with pipefail, grep -q quitting early would fail the pipe.)
lnk_has() {  # lnk line: whether one of its strings is the line, letter case aside
  local text; text=$({ strings -el "$1"; strings "$1"; })
  grep -qixF -- "$2" <<<"$text"
}
shortcut() {  # name: the .lnk, in whichever Start menu it is
  local m; for m in "${MENUS[@]}"; do [[ -f $m/$1.lnk ]] && { echo "$m/$1.lnk"; return 0; }; done
  return 1
}

expect_installed() {  # windows-folder version product-code
  local dir lnk; dir=$(unix_path "$1")
  [[ $(cd "$dir" 2>/dev/null && ls | tr '\n' ' ') == "LICENSE.txt nimbra.exe " ]] || fail "$CASE: $1 holds $(ls "$dir" 2>&1 | tr '\n' ' ')"
  cmp -s "$dir/nimbra.exe" "$WIN/nimbra.exe" || fail "$CASE: $1\\nimbra.exe is not the built one"
  local e; e=$(entries)
  [[ $e == "HKEY_LOCAL_MACHINE $3 \"$2\" \"${1//\\/\\\\}\\\\\"" ]] || fail "$CASE: the entries are not one for $2 in $1:"$'\n'"$e"
  local text; text=$(export_key "HKEY_LOCAL_MACHINE\\$uninstall_key\\$3")
  for value in '"Publisher"="la squadra di Nimbra"' '"HelpLink"="https://github.com/nimbra/nimbra"' \
               '"NoModify"=dword:00000001' '"NoRepair"=dword:00000001'; do
    grep -qxF "$value" <<<"$text" || fail "$CASE: the entry lacks $value"
  done
  for lnk in Nimbra "Nimbra (LIM)"; do
    lnk=$(shortcut "$lnk") || fail "$CASE: no Start-menu shortcut \"$lnk\""
    lnk_has "$lnk" "$1\\nimbra.exe" || fail "$CASE: $lnk does not start $1\\nimbra.exe"
  done
  lnk_has "$(shortcut "Nimbra (LIM)")" '--scala auto' || fail "$CASE: \"Nimbra (LIM)\" lacks --scala auto"
  lnk_has "$(shortcut Nimbra)" '--scala auto' && fail "$CASE: \"Nimbra\" has arguments"
  return 0
}

# Nothing of Nimbra: no folder, no shortcut, and neither its name nor its codes anywhere in the
# registry (Windows Installer's own records of the product included).
packed() {  # {GUID}: as Windows Installer writes it in its own keys
  local g=${1//[\{\}-]/}
  local out; out=$(echo "${g:0:8}" | rev)$(echo "${g:8:4}" | rev)$(echo "${g:12:4}" | rev)
  local i; for i in 16 18 20 22 24 26 28 30; do out+=$(echo "${g:$i:2}" | rev); done
  echo "$out"
}
expect_nothing() {  # windows-folder...
  local d hive text code
  for d in "$PF" "$per_user" "$@"; do [[ ! -e $(unix_path "$d") ]] || fail "$CASE: $d is there ($(ls "$(unix_path "$d")" | tr '\n' ' '))"; done
  [[ -z $(ls "${MENUS[@]}" 2>/dev/null | grep -i nimbra) ]] || fail "$CASE: a shortcut is there"
  for hive in HKEY_LOCAL_MACHINE\\Software HKEY_CURRENT_USER\\Software; do
    text=$(export_key "$hive")
    [[ -n $text ]] || fail "$CASE: $hive read as empty"
    for code in Nimbra "${UPGRADE_CODE//[\{\}]/}" "$(packed "$UPGRADE_CODE")" \
                "${OLD_CODE//[\{\}]/}" "$(packed "$OLD_CODE")" "${NEW_CODE//[\{\}]/}" "$(packed "$NEW_CODE")"; do
      grep -iF -- "$code" <<<"$text" >"$OUT/left.txt" && fail "$CASE: $hive still holds $code:"$'\n'"$(head -n5 "$OUT/left.txt")"
    done
  done
  return 0
}

start_nimbra() {  # windows-folder
  wine "$(unix_path "$1")/nimbra.exe" >/dev/null 2>&1 &
  NIMBRA_PID=$!
  wait_for_window NIMBRA 60 >/dev/null || fail "$CASE: the installed Nimbra did not start"
}
still_running() {
  kill -0 "$NIMBRA_PID" 2>/dev/null && [[ -n $(windows_named NIMBRA) ]] || fail "$CASE: Nimbra no longer runs"
}
stop_nimbra() {
  kill -9 "$NIMBRA_PID"; wait "$NIMBRA_PID" 2>/dev/null
  wait_no_window NIMBRA || fail "$CASE: the killed Nimbra's menu stayed on the screen"
}

# --- Install, upgrade, downgrade, removal ------------------------------------------------------
if new_case "install, upgrade, downgrade, remove"; then
  expect 0 'msiexec /i C:\nimbra-0.99.msi /qn'
  expect_installed "$PF" 0.99.0 "$OLD_CODE"
  start_nimbra "$PF"
  before=$(state)
  expect 1603 'msiexec /i C:\nimbra.msi /qn'
  expect_state "$before" "the upgrade over a running Nimbra changed the install"
  still_running
  stop_nimbra
  expect 0 'msiexec /i C:\nimbra.msi /qn /l*v C:\upgrade.log'
  expect_installed "$PF" 1.0.0 "$NEW_CODE"
  # The program the shortcut starts.
  start_nimbra "$PF"
  screenshot "$OUT/installed-menu.png"
  before=$(state)
  expect 1603 'msiexec /x C:\nimbra.msi /qn'
  expect_state "$before" "the removal while Nimbra runs changed the install"
  still_running
  stop_nimbra
  expect 0 'msiexec /i C:\nimbra.msi /qn'
  expect_state "$before" "installing the same version again changed the install"
  expect 1603 'msiexec /i C:\nimbra-0.99.msi /qn'
  expect_state "$before" "the older package changed the install"
  expect 0 'msiexec /x C:\nimbra.msi /qn'
  expect_nothing
fi

# --- The folder --------------------------------------------------------------------------------
if new_case "INSTALLDIR"; then
  touch "$WINEPREFIX/drive_c/un file"
  while IFS='|' read -r what folder; do
    run "msiexec /i C:\\nimbra.msi /qn INSTALLDIR=\"$folder\""
    [[ $RC != 0 ]] || fail "$CASE: INSTALLDIR $what ($folder) was taken"
    echo "INSTALLDIR $what: $RC" >&2
    expect_nothing 'C:\Scuola'
    [[ -f $WINEPREFIX/drive_c/un\ file ]] || fail "$CASE: the file was touched"
  done <<'FOLDERS'
a missing drive|Q:\Nimbra
below a file|C:\un file\Nimbra
relative|Scuola\Nimbra
FOLDERS
  expect 0 'msiexec /i C:\nimbra.msi /qn INSTALLDIR="C:\Scuola 2\Nimbra"'
  expect_installed 'C:\Scuola 2\Nimbra' 1.0.0 "$NEW_CODE"
  [[ ! -e $(unix_path "$PF") ]] || fail "$CASE: Program Files\\Nimbra was made as well"
  expect 0 'msiexec /x C:\nimbra.msi /qn'
  expect_nothing 'C:\Scuola 2\Nimbra'
fi

# --- With the NSIS installer --------------------------------------------------------------------
if new_case "NSIS and MSI"; then
  for scope in "" " /ALLUSERS"; do
    expect 0 "C:\\setup.exe /S$scope"
    before=$(state)
    expect 1603 'msiexec /i C:\nimbra.msi /qn'
    expect_state "$before" "the package installed beside the NSIS installer's copy ($scope)"
    [[ $(entries | wc -l) == 1 ]] || fail "$CASE: $(entries | wc -l) entries"
    if [[ -n $scope ]]; then expect 0 "\"$PF\\uninstall.exe\" /S"; else expect 0 "\"$per_user\\uninstall.exe\" /S"; fi
    for _ in $(seq 350); do [[ -e $(unix_path "$PF") || -e $(unix_path "$per_user") ]] || break; sleep 0.2; done
    expect_nothing
  done
  expect 0 'msiexec /i C:\nimbra.msi /qn'
  before=$(state)
  for scope in "" " /ALLUSERS"; do
    expect 1638 "C:\\setup.exe /S$scope"
    expect_state "$before" "the NSIS installer installed beside the package's copy ($scope)"
  done
  expect 0 'msiexec /x C:\nimbra.msi /qn'
  expect_nothing
  expect 0 'C:\setup.exe /S'
fi

((CASES_RUN > 0)) || fail "no case matches WINE_CASES='${WINE_CASES:-}'"
echo "PASS: $CASES_RUN groups of MSI cases under Wine's msiexec (shots in $OUT)"

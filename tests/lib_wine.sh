# A throwaway Wine prefix with a wineserver of its own that stays up until wine_prefix_stop, so
# that each program started in it pays for itself and not for booting Wine. Sourced by
# tests/wine_windows.sh and scripts/bench.sh; needs DISPLAY, wine and wine64.

wine_prefix_start() {
  # A busy machine can keep the first boot of a prefix past its time: one more try, afresh.
  local try
  for try in 1 2; do
    WINE_TMP=$(mktemp -d)
    export WINEPREFIX=$WINE_TMP/prefix WINEARCH=win64 WINEDEBUG=-all
    # No Mono or Gecko downloads, and no menu entries written to the host for shortcuts.
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    mkdir -p "$WINEPREFIX"
    wineserver -p && timeout 120 wineboot --init >/dev/null 2>&1 && return 0
    echo "wine: booting a prefix failed (try $try)" >&2
    wine_prefix_stop
  done
  return 1
}

wine_prefix_stop() {
  [[ -n ${WINE_TMP:-} ]] || return 0
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  rm -rf "$WINE_TMP"
  WINE_TMP=""
}

# Keys go to the window that has the focus, as a person's would: activate the box, then type.
wine_answer() {  # window-id key...
  local id=$1; shift
  for _ in 1 2 3 4 5; do
    xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id" 2>/dev/null
    xdotool key "$@" 2>/dev/null
    for _ in $(seq 10); do [[ $(xwininfo -id "$id" 2>/dev/null) == *IsViewable* ]] || return 0; sleep 0.1; done
  done
  return 1
}

# For the installer tests (a case's prefix in WINEPREFIX, CASE its name, fail() theirs).
# A fresh prefix for the case of that name; false for a case that WINE_CASES leaves out.
CASES_RUN=0
wine_case_prefix() {  # name
  [[ $1 =~ ${WINE_CASES:-.} ]] || return 1
  CASE=$1 CASES_RUN=$((CASES_RUN + 1))
  wine_prefix_stop
  wine_prefix_start || fail "$CASE: no Wine prefix could be made"
}

# The Unix path of a full Windows one, through the prefix's drive links: no Wine process, so
# nothing that a busy machine could make fail and give an empty path (read as "here").
unix_path() {  # X:\…
  local drive=${1:0:1} rest=${1:2}
  echo "$WINEPREFIX/dosdevices/${drive,,}:${rest//\\//}"
}

# Runs one Windows command line from a batch file, as a deployment script would, and sets RC
# to its exit code.
run() {  # "command line"
  printf '@echo off\r\n%s\r\necho EXIT=%%ERRORLEVEL%%\r\n' "$1" >"$WINEPREFIX/drive_c/run.bat"
  RC=$(timeout 180 wine cmd /c 'C:\run.bat' 2>/dev/null | tr -d '\r' | sed -n 's/^EXIT=//p' | tail -n1)
  [[ -n $RC ]] || fail "$CASE: no exit code from: $1"
}

expect() {  # code "command line"
  run "$2"
  [[ $RC == "$1" ]] || fail "$CASE: \"$2\" ended with ${RC}, not $1"
}

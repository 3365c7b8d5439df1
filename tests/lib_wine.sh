# A throwaway Wine prefix with a wineserver of its own that stays up until wine_prefix_stop, so
# that each program started in it pays for itself and not for booting Wine. Sourced by
# tests/wine_windows.sh and scripts/bench.sh; needs DISPLAY, wine and wine64.

wine_prefix_start() {
  WINE_TMP=$(mktemp -d)
  export WINEPREFIX=$WINE_TMP/prefix WINEARCH=win64 WINEDEBUG=-all
  # No Mono or Gecko downloads, and no menu entries written to the host for shortcuts.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  mkdir -p "$WINEPREFIX"
  wineserver -p && timeout 120 wineboot --init >/dev/null 2>&1
}

wine_prefix_stop() {
  [[ -n ${WINE_TMP:-} ]] || return 0
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  rm -rf "$WINE_TMP"
  WINE_TMP=""
}

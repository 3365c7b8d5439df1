#!/usr/bin/env bash
# The Debian package: desktop file and metainfo pass their validators, the .deb installs
# with dpkg into a clean root, and the installed binary starts under Xvfb.
set -uo pipefail
NIMBRA=$1; OUT=${2:-$(mktemp -d)}; mkdir -p "$OUT"
BUILD=$(dirname "$NIMBRA"); SRC=$(cd "$(dirname "$0")/.." && pwd)
source "$SRC/tests/lib_xvfb.sh"

desktop-file-validate "$SRC/packaging/io.github.nimbra.Nimbra.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$SRC/packaging/io.github.nimbra.Nimbra.metainfo.xml" || fail "appstreamcli validate"

rm -rf "$OUT/pkg" "$OUT/root"
(cd "$BUILD" && cpack --config CPackConfig.cmake -B "$OUT/pkg" >"$OUT/cpack.log" 2>&1) || { cat "$OUT/cpack.log"; fail "cpack"; }
deb=$(ls "$OUT"/pkg/*.deb | head -n1); [[ -f $deb ]] || fail "no .deb made"
# Capture first: with pipefail, grep -q quitting early can kill dpkg-deb with SIGPIPE.
info=$(dpkg-deb --info "$deb"); [[ $info == *"Section: education"* ]] || fail "package section"

root="$OUT/root"; mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"; : > "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-not-root --force-depends --force-script-chrootless --log=/dev/null -i "$deb" \
  >"$OUT/dpkg.log" 2>&1 || { cat "$OUT/dpkg.log"; fail "dpkg -i into a clean root"; }
for f in usr/bin/nimbra usr/share/applications/io.github.nimbra.Nimbra.desktop \
         usr/share/metainfo/io.github.nimbra.Nimbra.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/io.github.nimbra.Nimbra.svg; do
  [[ -f $root/$f ]] || fail "missing $f"
done
for s in 16 32 48 64 128 256; do
  png=$root/usr/share/icons/hicolor/${s}x${s}/apps/io.github.nimbra.Nimbra.png
  [[ $(identify -format '%wx%h' "$png" 2>/dev/null) == "${s}x${s}" ]] || fail "icon ${s}x${s}"
done
grep -q 'nimbra' "$root/var/lib/dpkg/status" || fail "package not registered in the root"

xvfb_start
"$root/usr/bin/nimbra" & pid=$!
wait_for_window NIMBRA >/dev/null || fail "the installed binary did not show its menu"
kill -9 "$pid"
echo PASS

#!/usr/bin/env bash
# The Debian package: desktop file and metainfo pass their validators, lintian finds no
# error or warning, the manual pages render without a groff warning, the .deb installs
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
# Reading aloud: the speech service and an Italian voice come with a default install.
[[ $info == *"Recommends: speech-dispatcher, speech-dispatcher-espeak-ng"* ]] || fail "no speech recommends"

# Informational and pedantic tags may stay; they are kept in the log for reference.
lintian --display-info --pedantic "$deb" >"$OUT/lintian.log" 2>&1; status=$?
if grep -E '^[EW]: ' "$OUT/lintian.log"; then fail "lintian errors or warnings"; fi
((status == 0)) || { cat "$OUT/lintian.log"; fail "lintian ended with status $status"; }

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
[[ $(file -b "$root/usr/bin/nimbra") == *", stripped"* ]] || fail "the binary is not stripped"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$root/usr/share/doc/nimbra/copyright" || fail "copyright is not machine-readable"
zcat "$root/usr/share/doc/nimbra/changelog.Debian.gz" | head -n1 | grep -q '^nimbra (1\.00-1) ' || fail "changelog.Debian.gz"
desktop-file-validate "$root/usr/share/applications/io.github.nimbra.Nimbra.desktop" || fail "installed desktop file"
grep -qx 'Exec=nimbra --scala auto' "$root/usr/share/applications/io.github.nimbra.Nimbra.desktop" \
  || fail "no board-mode action in the desktop file"

# Manual pages, as installed: groff with every warning on, and man as lintian runs it.
for page in usr/share/man/man6/nimbra.6.gz usr/share/man/it/man6/nimbra.6.gz; do
  [[ -f $root/$page ]] || fail "missing $page"
  warnings=$(zcat "$root/$page" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1)
  [[ -z $warnings ]] || fail "groff on $page: $warnings"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$root/$page" 2>&1 >"$OUT/man.txt")
  [[ -z $warnings ]] || fail "man on $page: $warnings"
  grep -q -- '--scala' "$OUT/man.txt" || fail "$page does not list --scala"
done
[[ $("$root/usr/bin/nimbra" --version | head -n1) == "Nimbra 1.00" ]] || fail "installed nimbra --version"

xvfb_start
"$root/usr/bin/nimbra" & pid=$!
wait_for_window NIMBRA >/dev/null || fail "the installed binary did not show its menu"
kill -9 "$pid"
echo PASS

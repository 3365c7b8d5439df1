#!/usr/bin/env bash
# The Debian source package (debian/) as the archive's tools see it:
# - from a clean copy of the tree and an orig tarball made from it, `dpkg-buildpackage -us -uc`
#   builds the source and the binary package, after installing what Build-Depends names and the
#   machine lacks (and nothing else: dpkg-checkbuilddeps says what);
# - lintian --pedantic on both: no error and no warning (the informational tags are kept in
#   lintian.log; those that stay are overridden in debian/, each with its reason);
# - the binary package is the one CPack makes from the build given (when one is): the same
#   files, version, section, Depends and Recommends;
# - autopkgtest runs debian/tests against the package installed on this machine (the null
#   runner), which is removed again afterwards when it was not installed before.
#   bash tests/debian_package.sh <scratch dir> [release build dir, for the CPack comparison]
set -uo pipefail
OUT=$(mkdir -p "$1" && cd "$1" && pwd); RELEASE=${2:+$(realpath "$2")}
SRC=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$SRC/scripts/lib_packages.sh"
install_missing dpkg-dev debhelper fakeroot lintian autopkgtest xz-utils >/dev/null || fail "could not install the packaging tools"

version=$(cd "$SRC" && dpkg-parsechangelog -S Version); upstream=${version%-*}
name=nimbra-$upstream
rm -rf "$OUT/src" && mkdir -p "$OUT/src/$name" || fail "no scratch dir"

# The tree as git knows it (what a release tarball holds), without debian/, which comes from
# the packaging; the tarball is the same bytes for the same files.
(cd "$SRC" && git ls-files -z --cached --others --exclude-standard) | grep -zv '^debian/' |
  while IFS= read -r -d '' f; do [[ -e $SRC/$f ]] && printf '%s\0' "$f"; done |
  tar -C "$SRC" --null -T - -cf - | tar -C "$OUT/src/$name" -xf - || fail "copying the tree"
(cd "$OUT/src" && tar --sort=name --owner=0 --group=0 --numeric-owner --mtime='2026-01-01 00:00Z' \
  -cJf "nimbra_$upstream.orig.tar.xz" "$name") || fail "making the orig tarball"
cp -a "$SRC/debian" "$OUT/src/$name/debian"

cd "$OUT/src/$name" || exit 1
unmet=$(dpkg-checkbuilddeps 2>&1 | sed -n 's/.*Unmet build dependencies: //p' | sed 's/([^)]*)//g')
if [[ -n $unmet ]]; then
  # shellcheck disable=SC2086
  install_missing $unmet >/dev/null || fail "could not install the Build-Depends: $unmet"
fi
echo "== dpkg-buildpackage -us -uc ($OUT/build.log)"
dpkg-buildpackage -us -uc -j"$(nproc)" >"$OUT/build.log" 2>&1 || { tail -n 30 "$OUT/build.log"; fail "dpkg-buildpackage"; }
cd "$OUT/src" || exit 1
deb=$OUT/src/nimbra_${version}_amd64.deb; dsc=$OUT/src/nimbra_$version.dsc
[[ -f $deb && -f $dsc ]] || fail "no $deb or $dsc"

echo "== lintian --pedantic ($OUT/lintian.log)"
lintian --pedantic -I -E --show-overrides "nimbra_${version}_amd64.changes" >"$OUT/lintian.log" 2>&1; status=$?
grep -E '^[EW]: ' "$OUT/lintian.log" && fail "lintian found errors or warnings"
((status == 0)) || { cat "$OUT/lintian.log"; fail "lintian ended with $status"; }
echo "lintian: $(grep -cE '^[EW]: ' "$OUT/lintian.log") errors and warnings, $(grep -c '^I: ' "$OUT/lintian.log") info, \
$(grep -c '^P: ' "$OUT/lintian.log") pedantic, $(grep -c '^X: ' "$OUT/lintian.log") experimental, $(grep -c '^O: ' "$OUT/lintian.log") overridden"

# What a package holds, as a text to compare: its files and the fields a user's apt reads.
contents() {
  dpkg-deb -c "$1" | awk '{print $6}' | grep -vx './' | sort
  dpkg-deb -f "$1" Package Version Architecture Section Depends Recommends
}
if [[ -n $RELEASE ]]; then
  rm -rf "$OUT/cpack"
  (cd "$RELEASE" && cpack -G DEB -B "$OUT/cpack" >"$OUT/cpack.log" 2>&1) || { cat "$OUT/cpack.log"; fail "cpack"; }
  diff <(contents "$OUT"/cpack/*.deb) <(contents "$deb") >"$OUT/cpack.diff" \
    || { cat "$OUT/cpack.diff"; fail "the source package's .deb (right) differs from CPack's (left)"; }
  echo "the same files and fields as CPack's package"
fi

echo "== autopkgtest -- null ($OUT/autopkgtest)"
was_installed=$(dpkg-query -W -f='${Status}' nimbra 2>/dev/null)
[[ $was_installed == *"install ok installed"* ]] || trap 'dpkg --purge nimbra >/dev/null 2>&1' EXIT
rm -rf "$OUT/autopkgtest"
autopkgtest -B --output-dir "$OUT/autopkgtest" "$deb" "$dsc" -- null >"$OUT/autopkgtest.log" 2>&1; rc=$?
cat "$OUT/autopkgtest/summary" 2>/dev/null
((rc == 0)) || { tail -n 40 "$OUT/autopkgtest.log"; fail "autopkgtest ended with $rc"; }
grep -q ' PASS' "$OUT/autopkgtest/summary" || fail "autopkgtest passed no test"
echo "PASS: the Debian source package"

#!/usr/bin/env bash
# Builds the Windows release on this Linux machine (Debian/Ubuntu, apt-get):
#   build/windows/nimbra.exe              one self-contained program (static Qt, no DLLs beside it)
#   build/windows/nimbra-1.00-setup.exe   the installer (NSIS)
#   build/windows/nimbra-1.00-portable.zip   nimbra.exe and the licence, for a USB stick
#   build/windows/floor.exe               the bench's floor program, built the same way
#   scripts/windows.sh --tests   also installs what tests/wine_windows.sh needs
#
# Qt for Windows is not packaged, so the first run builds a static Qt (qtbase + qtsvg) with
# MinGW-w64 and keeps it outside the clone, in ${NIMBRA_WINDOWS_CACHE:-~/.cache/nimbra-windows},
# under a name made of the Qt version and a hash of its build options and toolchain file: a change
# of either builds a new one. The first run takes 20 to 35 minutes on 8 cores (four times that on
# 2 cores); later runs take under a minute.
#
# Qt's sources: qtbase from `apt-get source qt6-base` (a deb-src entry is added when the machine
# has none); qtsvg from the tarball named by NIMBRA_QTSVG_TARBALL, else `apt-get source qt6-svg`,
# else ../shared/third_party/qtsvg-everywhere-src-6.4.2.tar.xz after checking its SHA-256.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

die() { echo "windows.sh: $*" >&2; exit 1; }
trap 'echo "windows.sh: failed at line $LINENO: $BASH_COMMAND" >&2' ERR
step() { echo "== $* ($(date +%T))"; }

qt_version=6.4.2
qtsvg_sha256=2d3c09923e2aafb55e460b7a8342a7059642e22d5e8f206314cb3c38629ff4a7
home=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
cache=${NIMBRA_WINDOWS_CACHE:-$home/.cache/nimbra-windows}
jobs=$(nproc)
out=$root/build/windows

SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi

# --- Packages ------------------------------------------------------------------------------
packages=(cmake ninja-build perl python3 python3-pefile xz-utils dpkg-dev zip file
          qt6-base-dev qt6-base-dev-tools libgl-dev
          g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
          mingw-w64-tools wine wine64 nsis)
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(xvfb xdotool x11-utils x11-apps imagemagick python3-xlib unzip binutils)
fi
source "$root/scripts/lib_packages.sh"
install_missing "${packages[@]}" || die "could not install the packages it needs"

# --- Qt for Windows --------------------------------------------------------------------------
qt_options=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=OFF
  -DFEATURE_static_runtime=ON
  -DQT_HOST_PATH=/usr
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_vulkan=OFF
  -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_testlib=OFF
  -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_jpeg=OFF -DFEATURE_tabletevent=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF
  -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF
)
toolchain=$root/cmake/mingw-w64-x86_64.cmake
qt_key=$( { echo "$qt_version"; printf '%s\n' "${qt_options[@]}"; cat "$toolchain"; } | sha256sum | cut -c1-12)
qt=$cache/qt-$qt_version-$qt_key
export NIMBRA_QT_WINDOWS=$qt

# Adds deb-src twins of the machine's own Debian entries (those that name this release), so that
# `apt-get source` works; the entries are read from apt's configuration, never written in here.
add_deb_src() {
  local list=/etc/apt/sources.list.d/nimbra-deb-src.sources body
  [[ -e $list ]] && return 0
  body=$(/usr/bin/python3 - <<'PY'
import glob, re
codename = dict(l.rstrip().split("=", 1) for l in open("/etc/os-release") if "=" in l)
codename = codename.get("VERSION_CODENAME", "").strip('"')
out = []
for f in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
    for stanza in re.split(r"\n\s*\n", open(f).read()):
        fields = dict(re.findall(r"^([A-Za-z-]+):[ \t]*(.*)$", stanza, re.M))
        if "deb" in fields.get("Types", "").split() and codename in fields.get("Suites", "").split():
            fields["Types"] = "deb-src"
            out.append("\n".join(f"{k}: {v}" for k, v in fields.items()))
for f in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
    try:
        lines = open(f).read().splitlines()
    except OSError:
        continue
    for line in lines:
        w = line.split("#", 1)[0].split()
        if w[:1] == ["deb"]:
            opts = w.pop(1) if len(w) > 1 and w[1].startswith("[") else ""
            if len(w) >= 4 and w[2] == codename:
                entry = f"Types: deb-src\nURIs: {w[1]}\nSuites: {w[2]}\nComponents: {' '.join(w[3:])}"
                m = re.search(r"signed-by=([^\] ]+)", opts)
                out.append(entry + (f"\nSigned-By: {m.group(1)}" if m else ""))
print("\n\n".join(out))
PY
)
  [[ -n $body ]] || die "no Debian apt entry for this release to derive a deb-src entry from"
  echo "windows.sh: adding deb-src entries ($list)" >&2
  printf '%s\n' "$body" | $SUDO tee "$list" >/dev/null
  $SUDO apt-get update >&2
}

fetch_qtbase() {
  local src=$cache/src
  mkdir -p "$src"
  local dir
  dir=$(find "$src" -maxdepth 1 -type d -name "qt6-base-$qt_version*" | head -n1)
  if [[ -z $dir ]]; then
    if ! (cd "$src" && apt-get source --only-source qt6-base >/dev/null 2>"$src/apt-source.log"); then
      add_deb_src
      (cd "$src" && apt-get source --only-source qt6-base >/dev/null 2>"$src/apt-source.log") \
        || { cat "$src/apt-source.log" >&2; die "apt-get source qt6-base failed"; }
    fi
    dir=$(find "$src" -maxdepth 1 -type d -name "qt6-base-$qt_version*" | head -n1)
    [[ -n $dir ]] || die "apt-get source qt6-base did not give Qt $qt_version (see $src)"
  fi
  echo "$dir"
}

fetch_qtsvg() {
  local src=$cache/src tarball=""
  if [[ -n ${NIMBRA_QTSVG_TARBALL:-} ]]; then
    [[ -f $NIMBRA_QTSVG_TARBALL ]] || die "NIMBRA_QTSVG_TARBALL=$NIMBRA_QTSVG_TARBALL is no file"
    tarball=$NIMBRA_QTSVG_TARBALL
  else
    local dir
    dir=$(find "$src" -maxdepth 1 -type d -name "qt6-svg-$qt_version*" | head -n1)
    if [[ -z $dir ]] && (cd "$src" && apt-get source --only-source qt6-svg >/dev/null 2>&1); then
      dir=$(find "$src" -maxdepth 1 -type d -name "qt6-svg-$qt_version*" | head -n1)
    fi
    if [[ -n $dir ]]; then echo "$dir"; return; fi
    tarball=$root/../shared/third_party/qtsvg-everywhere-src-$qt_version.tar.xz
    [[ -f $tarball ]] || die "no qtsvg source: apt-get source qt6-svg failed and $tarball is missing (or set NIMBRA_QTSVG_TARBALL)"
    [[ $(sha256sum "$tarball" | cut -d' ' -f1) == "$qtsvg_sha256" ]] || die "$tarball: SHA-256 mismatch"
  fi
  rm -rf "$src/qtsvg" && mkdir -p "$src/qtsvg"
  tar -xJf "$tarball" -C "$src/qtsvg" --strip-components=1 || die "cannot unpack $tarball"
  echo "$src/qtsvg"
}

build_qt() {
  local work=$cache/work-$qt_key log=$cache/qt-$qt_version-$qt_key.log
  step "Building Qt $qt_version for Windows into $qt (first time only, about 20 minutes on 8 cores; log: $log)"
  local qtbase qtsvg started=$SECONDS
  qtbase=$(fetch_qtbase)
  qtsvg=$(fetch_qtsvg)
  rm -rf "$work" "$qt"
  mkdir -p "$work" "$qt"
  # The toolchain file goes with the Qt it built, as Qt's own toolchain wrapper names it.
  cp "$toolchain" "$qt/mingw-w64-x86_64.cmake"
  {
    cmake -S "$qtbase" -B "$work/qtbase" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$qt/mingw-w64-x86_64.cmake" \
      -DCMAKE_INSTALL_PREFIX="$qt" "${qt_options[@]}" &&
    cmake --build "$work/qtbase" -j "$jobs" &&
    cmake --install "$work/qtbase" &&
    cmake -S "$qtsvg" -B "$work/qtsvg" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
      -DCMAKE_INSTALL_PREFIX="$qt" -DCMAKE_BUILD_TYPE=Release &&
    cmake --build "$work/qtsvg" -j "$jobs" &&
    cmake --install "$work/qtsvg"
  } >"$log" 2>&1 || { tail -n 40 "$log" >&2; die "building Qt for Windows failed (log: $log)"; }
  rm -rf "$work"
  touch "$qt/.complete"
  step "Qt for Windows built in $(( (SECONDS - started) / 60 )) min $(( (SECONDS - started) % 60 )) s"
}

mkdir -p "$cache"
exec 9>"$cache/lock"
flock 9 # one build of Qt at a time, whoever asks
if [[ ! -e $qt/.complete ]]; then
  build_qt
else
  echo "Qt for Windows: $qt (cached)"
fi
flock -u 9

# --- Nimbra ----------------------------------------------------------------------------------
step "Building nimbra.exe and floor.exe (preset windows)"
cmake --preset windows >/dev/null || die "configuring the windows preset failed"
cmake --build --preset windows -j "$jobs" || die "building for Windows failed"
mkdir -p "$out"
cp build/windows/cmake/nimbra.exe "$out/nimbra.exe"
cp build/windows/cmake/bench/nimbra_floor.exe "$out/floor.exe"

# One file that Windows can start as it is: only its own DLLs, GUI, icon and version record.
/usr/bin/python3 tests/pe_check.py "$out/nimbra.exe" >/dev/null || die "nimbra.exe failed its checks (tests/pe_check.py)"

# --- Installer and portable zip ----------------------------------------------------------------
step "Packing the installer and the portable zip"
makensis -V2 -INPUTCHARSET UTF8 \
  -DEXE="$out/nimbra.exe" -DLICENSE="$root/LICENSE" -DICON="$root/packaging/windows/nimbra.ico" \
  -DOUTFILE="$out/nimbra-1.00-setup.exe" packaging/windows/nimbra.nsi || die "makensis failed"
portable=$(mktemp -d)
cp "$out/nimbra.exe" "$portable/nimbra.exe"
cp LICENSE "$portable/LICENSE.txt"
rm -f "$out/nimbra-1.00-portable.zip"
(cd "$portable" && zip -q -X "$out/nimbra-1.00-portable.zip" nimbra.exe LICENSE.txt) || die "zip failed"
rm -rf "$portable"

ls -l "$out/nimbra.exe" "$out/floor.exe" "$out/nimbra-1.00-setup.exe" "$out/nimbra-1.00-portable.zip"
echo "Windows release ready in build/windows ($((SECONDS / 60)) min $((SECONDS % 60)) s)"

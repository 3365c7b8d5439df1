#!/usr/bin/env bash
# Builds the Windows release on this Linux machine (Debian/Ubuntu, apt-get):
#   build/windows/nimbra.exe              one self-contained program (static Qt, no DLLs beside it)
#   build/windows/nimbra-1.00-setup.exe   the installer (NSIS)
#   build/windows/nimbra-1.00.msi         the Windows Installer package, for all users (wixl)
#   build/windows/nimbra-1.00-portable.zip   nimbra.exe and the licence, for a USB stick
#   build/windows/floor.exe               the bench's floor program, built the same way
#   scripts/windows.sh --tests   also installs what tests/wine_windows.sh needs
#
# Qt for Windows is not packaged, so the first run builds a static Qt (qtbase + qtsvg) with
# MinGW-w64 and keeps it outside the clone, in ${NIMBRA_WINDOWS_CACHE:-~/.cache/nimbra-windows},
# under a name made of the Qt version and a hash of its build options and toolchain file: a change
# of either builds a new one. The first run takes about 5 minutes on 8 cores and 18 on 2; later
# runs take under a minute. A stopped build goes on at the next run (scripts/lib_qtbuild.sh);
# under scripts/test.sh it keeps to the test budget (NIMBRA_QT_DEADLINE) and exits with 75 when
# the budget ends before Qt does.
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
          mingw-w64-tools wine wine64 nsis wixl msitools)
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(xvfb xdotool x11-utils x11-apps imagemagick python3-xlib unzip binutils)
fi
source "$root/scripts/lib_packages.sh"
source "$root/scripts/lib_qtbuild.sh"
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
qt_key=$( { echo "$QTBUILD_QT_VERSION"; printf '%s\n' "${qt_options[@]}"; cat "$toolchain"; } | sha256sum | cut -c1-12)
qt=$cache/qt-$QTBUILD_QT_VERSION-$qt_key
export NIMBRA_QT_WINDOWS=$qt

mkdir -p "$cache"
exec 9>"$cache/lock"
flock 9 # one build of Qt at a time, whoever asks
if qtbuild_ready "$qt"; then
  echo "Qt for Windows: $qt (cached)"
else
  qtbuild_begin Windows "Qt for Windows" "$qt" "$qt.log"
  # The toolchain file goes with the Qt it built, as Qt's own toolchain wrapper names it.
  qtbuild_step toolchain 0 install -D -m 644 "$toolchain" "$qt/mingw-w64-x86_64.cmake"
  qtbuild_qtbase_qtsvg "$cache" "$qt/mingw-w64-x86_64.cmake" "6 78 2 2 11 1" "${qt_options[@]}"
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

# --- Installers and portable zip ---------------------------------------------------------------
step "Packing the installers and the portable zip"
makensis -V2 -INPUTCHARSET UTF8 \
  -DEXE="$out/nimbra.exe" -DLICENSE="$root/LICENSE" -DICON="$root/packaging/windows/nimbra.ico" \
  -DOUTFILE="$out/nimbra-1.00-setup.exe" packaging/windows/nimbra.nsi || die "makensis failed"
bash packaging/windows/msi.sh "$out" 1.00 "$out/nimbra-1.00.msi" || die "building the MSI failed"
portable=$(mktemp -d)
cp "$out/nimbra.exe" "$portable/nimbra.exe"
cp LICENSE "$portable/LICENSE.txt"
rm -f "$out/nimbra-1.00-portable.zip"
(cd "$portable" && zip -q -X "$out/nimbra-1.00-portable.zip" nimbra.exe LICENSE.txt) || die "zip failed"
rm -rf "$portable"

ls -l "$out/nimbra.exe" "$out/floor.exe" "$out/nimbra-1.00-setup.exe" "$out/nimbra-1.00.msi" "$out/nimbra-1.00-portable.zip"
echo "Windows release ready in build/windows ($((SECONDS / 60)) min $((SECONDS % 60)) s)"

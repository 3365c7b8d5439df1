#!/usr/bin/env bash
# Builds Nimbra for the browser (WebAssembly) on this Linux machine (Debian, apt-get):
#   build/web/            a folder any static web server can serve, under any path: index.html,
#                         the program (nimbra-<build>.js, .wasm), Qt's loader, icons, manifest
#                         and service worker
#   build/nimbra-web-<version>.zip   build/web/ in one file, for school IT
#   build/web-floor/      the bench's floor program, built the same way
#   scripts/web.sh --tests   also installs what tests/web_chromium.sh and tests/web_speech.sh
#                         need (chromium, its driver, python3-selenium, speech-dispatcher) and
#                         builds build/web-test/, the same page
#                         with a read-only state hook for the browser tests
#   scripts/web.sh --serve   then serves build/web on http://127.0.0.1:8080/ for a try
#
# Qt for WebAssembly is not packaged, so the first run builds a static qtbase + qtsvg with
# Debian's emscripten and keeps it beside the Windows Qt, in
# ${NIMBRA_WEB_CACHE:-~/.cache/nimbra-windows}, under a name made of the Qt version and a hash
# of its options, the toolchain and the patches to qtbase (packaging/web/qt-patches/): a
# change of any of them builds a new one. The build goes on
# where it stopped if it was interrupted (scripts/lib_qtbuild.sh). First run: about 10 minutes
# on 8 cores here, 11 for its Qt alone on 2; later runs: the programs' links, about two minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

die() { echo "web.sh: $*" >&2; exit 1; }
trap 'echo "web.sh: failed at line $LINENO: $BASH_COMMAND" >&2' ERR
step() { echo "== $* ($(date +%T))"; }

tests=0 serve=0
for arg in "$@"; do
  case $arg in
    --tests) tests=1 ;;
    --serve) serve=1 ;;
    *) die "unknown option '$arg' (use --tests, --serve)" ;;
  esac
done

home=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
cache=${NIMBRA_WEB_CACHE:-$home/.cache/nimbra-windows}
jobs=$(nproc)

# --- Packages ------------------------------------------------------------------------------
packages=(cmake ninja-build g++ python3 xz-utils dpkg-dev gzip zip patch emscripten node-acorn
          qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev)
if ((tests)); then
  packages+=(chromium chromium-driver python3-selenium python3-pil xvfb xdotool x11-utils x11-apps imagemagick
             dbus at-spi2-core python3-pyatspi orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng openbox
             speech-dispatcher-audio-plugins)
fi
source "$root/scripts/lib_packages.sh"
source "$root/scripts/lib_qtbuild.sh"
install_missing "${packages[@]}" || die "could not install the packages it needs"

# --- Emscripten as Qt expects it ----------------------------------------------------------------
# Qt's wasm configure wants an emsdk: $EMSDK/.emscripten naming the folder that holds emcc, and
# that folder's CMake platform files. Debian's emscripten is laid out otherwise, so a small
# folder of links stands in for the emsdk.
export EMSDK=$cache/emsdk-debian
mkdir -p "$EMSDK/em/cmake/Modules"
echo "EMSCRIPTEN_ROOT = 'em'" >"$EMSDK/.emscripten"
ln -sfn /usr/bin/emcc "$EMSDK/em/emcc"
ln -sfn /usr/share/emscripten/cmake/Modules/Platform "$EMSDK/em/cmake/Modules/Platform"
export EMSCRIPTEN=/usr/share/emscripten
# Debian's emscripten needs Debian's acorn even where another Node is first on PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# And Debian's Python: a python3 of pyenv's first on PATH costs each of the thousands of emcc
# calls of a Qt build its shims' start-up.
export EMSDK_PYTHON=/usr/bin/python3
toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake

# --- Qt for WebAssembly ------------------------------------------------------------------------
qt_options=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=OFF
  -DQT_HOST_PATH=/usr
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DQT_QMAKE_TARGET_MKSPEC=wasm-emscripten
  # Message boxes and drags run their own event loop, which the browser allows only through
  # asyncify; without threads the program needs no cross-origin isolation from the server.
  -DQT_QMAKE_DEVICE_OPTIONS=QT_EMSCRIPTEN_ASYNCIFY=1
  -DFEATURE_thread=OFF
  -DFEATURE_optimize_size=ON
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_testlib=OFF
  -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_icu=OFF -DFEATURE_zstd=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF
  -DFEATURE_system_jpeg=OFF -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF
)
# Qt 6.4.2's wasm platform mixes native and device-independent pixels under a scale factor
# (clicks lost at any page scale above 1), draws cut below a scale of 1, ignores a pen and a
# finger on a window's frame, lets a drag's icon swallow the pointer, and QCursor::pos() is off
# by the scale factor: a series of patches mends them, one fix each, applied in the order of
# their numbers (0001-…, the order of the glob). Each one's name and text are part of the
# hash, so a Qt built without them, with older ones or in another order is not used.
QTBUILD_QTBASE_PATCHES=("$root"/packaging/web/qt-patches/*.patch)
[[ -f ${QTBUILD_QTBASE_PATCHES[0]} ]] || die "no Qt patches in packaging/web/qt-patches"
qt_key=$( { echo "$QTBUILD_QT_VERSION"; printf '%s\n' "${qt_options[@]}"; cat "$toolchain";
            emcc --version 2>/dev/null | head -n1
            for patch in "${QTBUILD_QTBASE_PATCHES[@]}"; do echo "${patch##*/}"; cat "$patch"; done
          } | sha256sum | cut -c1-12)
qt=$cache/qt-wasm-$QTBUILD_QT_VERSION-$qt_key
export NIMBRA_QT_WEB=$qt

mkdir -p "$cache"
# One build of this Qt at a time. Its own lock, so that a Windows Qt being built beside it does
# not hold it up: the two share only the unpacked qtbase source, which is fetched, when it is
# missing, under the Windows build's lock (always taken second, so the two cannot deadlock).
exec 9>"$cache/web.lock"
flock 9
if qtbuild_ready "$qt"; then
  echo "Qt for WebAssembly: $qt (cached)"
else
  # Skips at once when the budget is spent, before any source is fetched.
  qtbuild_begin Web "Qt for WebAssembly" "$qt" "$qt.log"
  if [[ ! -d $cache/src ]] || ! find "$cache/src" -maxdepth 1 -type d -name "qt6-base-$QTBUILD_QT_VERSION*" | grep -q .; then
    exec 8>"$cache/lock"
    flock 8
    qtbuild_fetch_qtbase "$cache" >/dev/null
    flock -u 8
  fi
  qtbuild_qtbase_qtsvg "$cache" "$toolchain" "45 44 3 2 5 1" "${qt_options[@]}"
fi
flock -u 9

# --- Nimbra ------------------------------------------------------------------------------------
# The manifest's icons are drawn from the thermometer's vectors by the Linux build's own tool.
step "Drawing the icons"
cmake --preset release >/dev/null || die "configuring the release preset failed"
cmake --build --preset release --target nimbra_rendericon >/dev/null || die "building the icon tool failed"
icons=$root/build/web-icons
mkdir -p "$icons"
for size in 192 512; do
  build/release/nimbra_rendericon assets/icon_frame0.svg "$icons/icon-$size.png" "$size" \
    || die "drawing the $size px icon failed"
done

# Puts one program's page together in a folder: the page, the program, Qt's loader and, with
# offline on, the icons, the manifest and a service worker that knows every file by name. The
# files that run code carry the build's stamp in their names (scripts/web_page.py).
assemble() {  # cmake-dir program out-dir offline(true|false) [web_page.py options]
  local from=$1 app=$2 out=$3 offline=() stamp
  [[ $4 == true ]] && offline=(--offline "$icons")
  stamp=$(/usr/bin/python3 scripts/web_page.py "$out" "$from/$app.js" "$from/$app.wasm" \
    "$qt/plugins/platforms/qtloader.js" "${offline[@]}" "${@:5}") \
    || die "putting the page together in $out failed"
  echo "$out: build $stamp"
}

# A build folder configured against another Qt (its patches changed the key) keeps that Qt in
# its cache, whatever the toolchain file now says: it is configured afresh.
forget_other_qt() {  # cmake-dir
  if [[ -f $1/CMakeCache.txt ]] && ! grep -qxF "Qt6_DIR:PATH=$qt/lib/cmake/Qt6" "$1/CMakeCache.txt"; then
    echo "web.sh: $1 was configured against another Qt; configuring it again"
    rm -rf "$1/CMakeCache.txt" "$1/CMakeFiles"
  fi
}

step "Building nimbra and the floor program for the web (preset web)"
forget_other_qt build/web-cmake
cmake --preset web >/dev/null || die "configuring the web preset failed"
cmake --build --preset web -j "$jobs" || die "building for the web failed"
assemble build/web-cmake nimbra build/web true
assemble build/web-cmake/bench nimbra_floor build/web-floor false --no-mirror
if ((tests)); then
  step "Building the test page (preset web-test)"
  forget_other_qt build/web-test-cmake
  cmake --preset web-test >/dev/null || die "configuring the web-test preset failed"
  cmake --build --preset web-test -j "$jobs" || die "building the test page failed"
  assemble build/web-test-cmake nimbra build/web-test true
fi

# For school IT: the page in one file, to unpack into any folder of a web server.
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' packaging/packaging.cmake)
[[ -n $version ]] || die "no version in packaging/packaging.cmake"
zipfile=build/nimbra-web-$version.zip
rm -f "$zipfile"
(cd build/web && zip -q -X -9 "$root/$zipfile" -- *) || die "zip failed"
echo "$zipfile: $(stat -c %s "$zipfile") bytes"

size_of() { (cd "$1" && cat -- * | wc -c); }
gz_of() { local n=0 f; for f in "$1"/*; do n=$((n + $(gzip -9 -c "$f" | wc -c))); done; echo "$n"; }
echo "build/web: $(size_of build/web) bytes, $(gz_of build/web) gzipped ($(ls build/web | tr '\n' ' '))"
echo "Web page ready in build/web ($((SECONDS / 60)) min $((SECONDS % 60)) s)"

if ((serve)); then
  echo "Serving build/web on http://127.0.0.1:8080/ (Ctrl+C ends)"
  exec /usr/bin/python3 scripts/web_serve.py build/web 8080
fi

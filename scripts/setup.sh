#!/usr/bin/env bash
# Installs what is missing (Debian/Ubuntu, apt-get) and builds a Release build.
#   scripts/setup.sh            build dependencies only
#   scripts/setup.sh --tests    also what the test suite needs
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev libxcb1-dev
          pkg-config libspeechd-dev)
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(xvfb xdotool x11-utils x11-xserver-utils x11-apps imagemagick python3 python3-xlib dbus at-spi2-core
             python3-pyatspi desktop-file-utils appstream dpkg-dev file lintian groff-base man-db
             orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng openbox
             speech-dispatcher-audio-plugins)
fi

source scripts/lib_packages.sh
install_missing "${packages[@]}"

cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

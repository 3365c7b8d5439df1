#!/usr/bin/env bash
# Refreshes the README's screenshots: runs the Xvfb test that opens every window from the
# menu with the mouse and copies its screenshots into docs/screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests
out=$(mktemp -d)
bash tests/xvfb_windows.sh build/release/nimbra "$out"
mkdir -p docs/screenshots
cp "$out"/{menu,inviaggio,fattori,ingredienti}.png docs/screenshots/
rm -rf "$out"

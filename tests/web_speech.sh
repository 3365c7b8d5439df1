#!/usr/bin/env bash
# Reading aloud in the page (tests/web_speech.py): headless Chromium with
# --enable-speech-dispatcher speaks through a speech-dispatcher of the test's own, whose output
# module writes down what it is asked to say; a second home, whose daemon cannot start, is the
# computer without a voice. Everything runs with a private runtime folder, and nothing the test
# started (daemon, Chromium, server) may be left after it.
#   bash tests/web_speech.sh <build/web-test> [scratch dir] [--bench RUNS]
set -uo pipefail
WEBTEST=$(cd "$1" && pwd); OUT=${2:-$(mktemp -d)}; mkdir -p "$OUT"; OUT=$(cd "$OUT" && pwd)
shift; shift || true
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib_speech.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
compgen -G "$WEBTEST/nimbra-*.wasm" >/dev/null || fail "no nimbra-<build>.wasm in $WEBTEST: run scripts/web.sh --tests"

XDG_RUNTIME_DIR=$(mktemp -d); chmod 700 "$XDG_RUNTIME_DIR"; export XDG_RUNTIME_DIR
finish() {
  local status=$? left
  trap - EXIT
  speech_daemon_end
  left=$(/usr/bin/python3 "$HERE/own_processes.py" "$XDG_RUNTIME_DIR" wait 5)
  [[ -n $left ]] && /usr/bin/python3 "$HERE/own_processes.py" "$XDG_RUNTIME_DIR" end >/dev/null
  rm -rf "$XDG_RUNTIME_DIR"
  if [[ -n $left ]]; then
    echo "FAIL: still running after the test:" >&2
    echo "$left" >&2
    exit 1
  fi
  exit "$status"
}
trap finish EXIT

SAID=$OUT/said.txt; : > "$SAID"
speech_home "$XDG_RUNTIME_DIR/home" libao "$SAID"
speech_home "$XDG_RUNTIME_DIR/home-mute" oss "$SAID"
# Chromium gets no X display: headless, it then draws WebGL in software.
env -u DISPLAY /usr/bin/python3 "$HERE/web_speech.py" "$WEBTEST" "$OUT" "$XDG_RUNTIME_DIR/home" \
  "$XDG_RUNTIME_DIR/home-mute" "$SAID" "$@" || fail "reading aloud in the page failed (screenshots in $OUT)"
[[ $* == --bench* ]] || echo "web speech: all tests passed (screenshots in $OUT)"

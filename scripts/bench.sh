#!/usr/bin/env bash
# Builds in Release and prints the performance table: start-up, memory and idle CPU of the
# real program against a minimal Qt window (under Xvfb), then in-process window timings, then
# the Windows build under Wine: start-up and size of nimbra.exe against the floor .exe, then the
# browser build in headless Chromium: first-visit download and first frame against the floor page,
# and reading aloud in the page.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests
runs=${1:-7}

fdfile=$(mktemp)
# -noreset: without it the server resets whenever its last client goes, and a run that connects
# in that moment has its connection reset.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fdfile" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -f "$fdfile"' EXIT
for _ in $(seq 100); do [[ -s $fdfile ]] && break; sleep 0.05; done
export DISPLAY=:$(head -n1 "$fdfile")
# The server takes connections once it answers a query.
for _ in $(seq 100); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.05; done

echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(uname -sr)"
echo
/usr/bin/python3 bench/startup.py build/release/nimbra build/release/bench/nimbra_floor "$runs"
echo
QT_QPA_PLATFORM=offscreen build/release/bench/nimbra_bench 31

# Reading aloud through a real speech-dispatcher of its own (its home and runtime folder here),
# whose output module writes the text down instead of speaking it; the daemon is ended after.
echo
speech=$(mktemp -d); mkdir -p "$speech/home/.config/speech-dispatcher/modules" "$speech/run"; chmod 700 "$speech/run"
printf 'AddModule "record" "sd_generic" "record.conf"\nDefaultModule record\nAudioOutputMethod "libao"\n' \
  > "$speech/home/.config/speech-dispatcher/speechd.conf"
cat > "$speech/home/.config/speech-dispatcher/modules/record.conf" <<CONF
GenericExecuteSynth "printf '%s|%s|%s\\\\n' '\$LANGUAGE' '\$RATE' '\$DATA' >> $speech/said.txt"
GenericCmdDependency "printf"
AddVoice "it" "FEMALE1" "it"
GenericLanguage "it" "it" "utf-8"
CONF
HOME=$speech/home XDG_RUNTIME_DIR=$speech/run QT_QPA_PLATFORM=offscreen build/release/bench/nimbra_bench_speech 31 || true
if [[ -f $speech/run/speech-dispatcher/pid/speech-dispatcher.pid ]]; then
  kill "$(cat "$speech/run/speech-dispatcher/pid/speech-dispatcher.pid")" 2>/dev/null || true
fi
rm -rf "$speech"

# The Windows build (scripts/windows.sh, cached after its first run) in a Wine prefix of its own.
echo
scripts/windows.sh --tests >/dev/null
source tests/lib_wine.sh
trap 'wine_prefix_stop; kill $xvfb 2>/dev/null; rm -f "$fdfile"' EXIT
wine_prefix_start
/usr/bin/python3 bench/startup_wine.py build/windows/nimbra.exe build/windows/floor.exe "$runs"

# The browser build (scripts/web.sh, its Qt cached after the first run) in headless Chromium.
echo
scripts/web.sh --tests >/dev/null
env -u DISPLAY /usr/bin/python3 bench/startup_web.py build/web build/web-floor 5

# Reading aloud in the page: Chromium speaking through a recording speech-dispatcher of its own.
echo
bash tests/web_speech.sh build/web-test build/web-speech-bench --bench 15

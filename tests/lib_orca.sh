# What the Orca tests share (tests/xvfb_orca.sh on the desktop, tests/web_orca.sh in the page):
# a speech-dispatcher of the test's own, and what Orca says, read from its debug log ($LOG).

# A home of the test's own (Orca's settings and speech-dispatcher's configuration, under
# lib_xvfb.sh's runtime folder), with sound going to a null device (with no sound card,
# speech would block); then speech-dispatcher, whose voices take a second or two to load
# while the rest starts. Its output goes to $1.
speech_home_start() {
  export HOME=$XDG_RUNTIME_DIR/home
  unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
  mkdir -p "$HOME/.config/speech-dispatcher"
  printf '%s\n' 'AudioOutputMethod "alsa"' 'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"' \
    'DefaultModule espeak-ng' >"$HOME/.config/speech-dispatcher/speechd.conf"
  echo 'pcm.!default { type null }' >"$HOME/.asoundrc"
  speech-dispatcher --run-single --timeout 0 --communication-method unix_socket --socket-path default \
    >"$1" 2>&1 &
}

# What Orca said after line $1 of its log, one utterance a line (Orca breaks an utterance
# that holds line breaks over several lines of its log, indented: joined here with spaces).
said_after() {
  tail -n +$(($1 + 1)) "$LOG" 2>/dev/null | awk '
    function finish(t) { if (match(t, /\047 *[{][^{}]*[}]$/)) { print substr(t, 1, RSTART - 1); return 1 } return 0 }
    open { sub(/^ +/, ""); text = text " " $0; if (finish(text)) open = 0; next }
    /^[0-9:.]+ - SPEECH OUTPUT: \047/ { text = $0; sub(/^[0-9:.]+ - SPEECH OUTPUT: \047/, "", text); if (!finish(text)) open = 1 }'
}
lines() { [[ -f $LOG ]] && wc -l <"$LOG" || echo 0; }
# Waits until Orca says something that holds every given text after line $1; prints it.
hear() {  # from-line seconds text...
  local from=$1 deadline=$((SECONDS + $2)) line t ok; shift 2
  while ((SECONDS <= deadline)); do
    while IFS= read -r line; do
      ok=1; for t in "$@"; do [[ $line == *"$t"* ]] || { ok=0; break; }; done
      ((ok)) && { echo "$line"; return 0; }
    done < <(said_after "$from")
    sleep 0.05
  done
  return 1
}

# A speech-dispatcher that writes down what it is asked to say instead of speaking, for the
# tests: sourced by tests/xvfb_speech.sh and tests/web_speech.sh. The daemon is started on
# demand by its clients with the test's HOME and XDG_RUNTIME_DIR, and ended by the test.

# A home whose speech-dispatcher records "LANGUAGE|RATE|VOICE|TEXT" lines into a file. Each
# utterance lasts a second, as a short phrase does, so that the mark on the words can be seen;
# a cut ends it at once. With the audio method "oss", which this machine lacks, the daemon
# cannot start: the state of a computer without a voice.
speech_home() {  # folder audio-method said-file
  mkdir -p "$1/.config/speech-dispatcher/modules"
  printf 'AddModule "record" "sd_generic" "record.conf"\nDefaultModule record\nAudioOutputMethod "%s"\n' "$2" \
    > "$1/.config/speech-dispatcher/speechd.conf"
  cat > "$1/.config/speech-dispatcher/modules/record.conf" <<CONF
GenericExecuteSynth "printf '%s|%s|%s|%s\\\\n' '\$LANGUAGE' '\$RATE' '\$VOICE' '\$DATA' >> $3; sleep 1"
GenericCmdDependency "printf"
AddVoice "it" "FEMALE1" "it"
GenericLanguage "it" "it" "utf-8"
CONF
}

speech_daemon_pid() { cat "$XDG_RUNTIME_DIR/speech-dispatcher/pid/speech-dispatcher.pid" 2>/dev/null; }

# Ends the test's daemon, which outlives its clients; fails if it stays.
speech_daemon_end() {
  local pid; pid=$(speech_daemon_pid)
  [[ -n $pid ]] && kill "$pid" 2>/dev/null
  for _ in $(seq 50); do [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  return 1
}

# What Orca says, read from its debug log ($LOG), for the Orca tests (tests/xvfb_orca.sh on the
# desktop, tests/web_orca.sh in the page). Source it after setting LOG.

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

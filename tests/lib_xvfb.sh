# Shared helpers for the end-to-end tests that run the real program under Xvfb.
# Sourced by tests/xvfb_*.sh; needs xvfb, xdotool, x11-utils, imagemagick, python3, dbus.
LIB_XVFB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

xvfb_start() {
  # The private runtime directory comes first: everything the test starts carries it in its
  # environment, daemons started on its behalf too, which is how xvfb_stop finds them.
  XDG_RUNTIME_DIR=$(mktemp -d); chmod 700 "$XDG_RUNTIME_DIR"; export XDG_RUNTIME_DIR
  # A display number of our own, so tests can run side by side. XVFB_SCREEN sets another size;
  # -noreset: a start right after the last client quit must not meet a server resetting;
  # -r: no key auto-repeat, which on a busy machine turns one pressed Return into several
  # and answers the next message box before a test can see it.
  xvfb_server "${XVFB_SCREEN:-1024x768x24}"
  trap xvfb_stop EXIT
}

# Starts an X server of the given screen (WxHxD) on a free display; sets XVFB_PID and DISPLAY.
xvfb_server() {
  local fdfile; fdfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset -r 3>"$fdfile" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do [[ -s $fdfile ]] && break; sleep 0.05; done
  DISPLAY=:$(head -n1 "$fdfile"); export DISPLAY
  rm -f "$fdfile"
}

# Ends what the test started, with the test: its background jobs get a TERM, so that they
# end what they started in turn (at-spi-bus-launcher its bus); whatever of the test's own is
# still running a few seconds later has leaked, and fails the test after being ended.
xvfb_stop() {
  local status=$? left
  trap - EXIT
  [[ -n ${XDG_RUNTIME_DIR:-} && -d $XDG_RUNTIME_DIR ]] || return "$status"
  jobs -p | xargs -r kill 2>/dev/null
  left=$(/usr/bin/python3 "$LIB_XVFB_DIR/own_processes.py" "$XDG_RUNTIME_DIR" wait 5)
  [[ -n $left ]] && /usr/bin/python3 "$LIB_XVFB_DIR/own_processes.py" "$XDG_RUNTIME_DIR" end >/dev/null
  wait 2>/dev/null
  rm -rf "$XDG_RUNTIME_DIR"
  if [[ -n $left ]]; then
    echo "FAIL: still running after the test:" >&2
    echo "$left" >&2
    exit 1
  fi
  return "$status"
}

# A private session bus with the accessibility bus beside it, as a desktop session has;
# started after xvfb_start, so that the services they start carry the test's mark.
session_bus_start() {
  DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus; export DBUS_SESSION_BUS_ADDRESS
  dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" >/dev/null 2>&1 &
  for _ in $(seq 100); do [[ -S $XDG_RUNTIME_DIR/bus ]] && break; sleep 0.02; done
  [[ -S $XDG_RUNTIME_DIR/bus ]] || fail "no session bus"
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

fail() { echo "FAIL: $*" >&2; exit 1; }

# Window ids whose title matches exactly, mapped and viewable.
windows_named() {
  local id
  # xdotool matches names without regard to case: compare the exact title afterwards.
  for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
    [[ $(xdotool getwindowname "$id" 2>/dev/null) == "$1" ]] || continue
    [[ $(xwininfo -id "$id" 2>/dev/null) == *"Map State: IsViewable"* ]] && echo "$id"
  done
}

wait_for_window() {  # name [seconds]
  local deadline=$((SECONDS + ${2:-15})) ids
  while ((SECONDS < deadline)); do
    ids=$(windows_named "$1")
    [[ -n $ids ]] && { echo "$ids" | head -n1; return 0; }
    sleep 0.1
  done
  return 1
}

# Until no window of that exact title is on show: a program that ended, or was killed, keeps its
# windows on the server until the server has seen its connection close, which a busy machine
# can put off past the next step.
wait_no_window() {  # name [seconds]
  local deadline=$((SECONDS + ${2:-15}))
  while ((SECONDS < deadline)); do [[ -z $(windows_named "$1") ]] && return 0; sleep 0.1; done
  return 1
}

# Kills a program at once, reaps it and waits until the server has let every window of it go,
# so that the next start's windows are not confused with its own.
kill_program() {  # pid
  kill -9 "$1" 2>/dev/null; wait "$1" 2>/dev/null
  local deadline=$((SECONDS + 15))
  while ((SECONDS < deadline)); do [[ -z $(xdotool search --pid "$1" 2>/dev/null) ]] && return 0; sleep 0.1; done
  fail "the windows of the killed process $1 were still there 15 s later"
}

wait_gone() {  # pid seconds
  local deadline=$((SECONDS + $2))
  while ((SECONDS < deadline)); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  return 1
}

screenshot() {  # file [window-id]
  if [[ -n ${2:-} ]]; then xwd -silent -id "$2" | convert xwd:- "$1"
  else xwd -silent -root | convert xwd:- "$1"; fi
}

colour_count() { convert "$1" -format '%k' info:; }

# Client-area origin of a window on the root.
window_origin() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}'
}

# Presses keys in a message box until it is gone: a key sent before the box has the focus
# is lost, so try again a few times.
answer_box() {  # window-id key...
  local id=$1; shift
  for _ in 1 2 3 4 5; do
    xdotool windowfocus --sync "$id" 2>/dev/null
    xdotool key --window "$id" "$@" 2>/dev/null
    for _ in $(seq 10); do [[ $(xwininfo -id "$id" 2>/dev/null) == *IsViewable* ]] || return 0; sleep 0.1; done
  done
  return 1
}

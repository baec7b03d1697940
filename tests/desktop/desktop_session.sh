# shellcheck shell=bash
# A private desktop for one run: a virtual X server on a free display, a session bus of its own,
# a real window manager (openbox or mutter) and a state folder of its own. Sourced by the
# desktop tests and the screenshot script. Desktops side by side never share a session bus, so
# programs that keep one window per session run on each; the updates they run leave their
# history lines in DIR/state, never in the user's own history.
#
#   desktop_start DIR WM   starts all three, exports DISPLAY, DBUS_SESSION_BUS_ADDRESS and
#                          XDG_STATE_HOME (DIR/state), records the process ids in DIR
#   desktop_stop DIR       ends what desktop_start started (by those ids), safe to repeat
#
# Every step is bounded by a timeout, and the server, the bus and the window manager end by
# themselves after DESKTOP_LIFETIME seconds (default 600) should nothing stop them. A failure
# returns non-zero with the reason on stderr.

desktop_wait_for() {
  # desktop_wait_for SECONDS COMMAND...: retries the command every 0.1 s until it succeeds.
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

desktop_wm_running() {
  # An EWMH window manager announces itself on the root window.
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

desktop_alive() {
  # desktop_alive DIR N: whether the Nth process desktop_start recorded is still running.
  local pid
  pid=$(sed -n "${2}p" "$1/pids")
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then echo running; else echo gone; fi
}

desktop_start() {
  local dir=$1 wm=$2
  mkdir -p "$dir/state"
  : >"$dir/pids"
  XDG_STATE_HOME=$(cd "$dir/state" && pwd)
  export XDG_STATE_HOME
  # -displayfd: the server picks a free display and writes its number once it is ready.
  local lifetime=${DESKTOP_LIFETIME:-600}
  setsid timeout "$lifetime" Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  echo "$!" >>"$dir/pids"
  if ! desktop_wait_for 10 test -s "$dir/display"; then
    echo "Xvfb did not start: $(tail -n 5 "$dir/xvfb.log")" >&2
    return 1
  fi
  DISPLAY=":$(head -n1 "$dir/display")"
  export DISPLAY
  # Told apart from a window manager that cannot start: the server itself must answer.
  if ! desktop_wait_for 10 xprop -root WM_NAME; then
    echo "the X server on $DISPLAY does not answer (its process $(desktop_alive "$dir" 1)): $(tail -n 5 "$dir/xvfb.log")" >&2
    return 1
  fi
  # The session bus on a path socket; the window manager and the programs share it, as on a
  # user's desktop.
  setsid timeout "$lifetime" dbus-daemon --session --nofork --address="unix:path=$dir/session-bus" \
    >"$dir/session-bus.log" 2>&1 &
  echo "$!" >>"$dir/pids"
  if ! desktop_wait_for 10 test -S "$dir/session-bus"; then
    echo "the session bus did not start: $(tail -n 5 "$dir/session-bus.log")" >&2
    return 1
  fi
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/session-bus"
  case "$wm" in
    openbox)
      setsid timeout "$lifetime" openbox --sm-disable >"$dir/wm.log" 2>&1 &
      ;;
    mutter)
      setsid timeout "$lifetime" mutter --x11 --replace --sm-disable >"$dir/wm.log" 2>&1 &
      ;;
    *)
      echo "unknown window manager: $wm" >&2
      return 1
      ;;
  esac
  echo "$!" >>"$dir/pids"
  if ! desktop_wait_for 20 desktop_wm_running; then
    # The folder may be gone by the time someone reads this: the log's end goes with it.
    echo "$wm did not start on $DISPLAY: $(tail -n 5 "$dir/wm.log") (X server $(desktop_alive "$dir" 1):" \
      "$(tail -n 3 "$dir/xvfb.log"))" >&2
    return 1
  fi
}

desktop_stop() {
  local dir=$1 pid
  [ -f "$dir/pids" ] || return 0
  # Newest first: the window manager before its session bus and X server. Each was started with
  # setsid, so its process group ends with it.
  for pid in $(tac "$dir/pids"); do
    kill -TERM -- "-$pid" 2>/dev/null || true
  done
  for pid in $(tac "$dir/pids"); do
    for _ in $(seq 30); do
      kill -0 -- "-$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL -- "-$pid" 2>/dev/null || true
  done
  : >"$dir/pids"
}

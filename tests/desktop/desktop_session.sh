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
# Every step is bounded by a timeout, and the server, the bus and the window manager end with
# the shell that started them, or by themselves after DESKTOP_LIFETIME seconds (default 600). A failure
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

# shellcheck source=tests/session/x_server.sh
source "$(dirname "${BASH_SOURCE[0]}")/../session/x_server.sh"

desktop_start() {
  local dir=$1 wm=$2
  mkdir -p "$dir/state"
  : >"$dir/pids"
  XDG_STATE_HOME=$(cd "$dir/state" && pwd)
  export XDG_STATE_HOME
  # Nothing on the desktop asks the machine's system bus; a run that needs one sets its own.
  export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/no-system-bus"
  local lifetime=${DESKTOP_LIFETIME:-600}
  X_SERVER_LIFETIME=$lifetime x_server_start "$dir" -screen 0 1024x768x24 || return 1
  # The session bus on a path socket; the window manager and the programs share it, as on a
  # user's desktop.
  owned_by_this_shell "$lifetime" dbus-daemon --session --nofork --address="unix:path=$dir/session-bus" \
    >"$dir/session-bus.log" 2>&1
  echo "$!" >>"$dir/pids"
  if ! desktop_wait_for 10 test -S "$dir/session-bus"; then
    echo "the session bus did not start: $(tail -n 5 "$dir/session-bus.log")" >&2
    return 1
  fi
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/session-bus"
  case "$wm" in
    openbox)
      owned_by_this_shell "$lifetime" openbox --sm-disable >"$dir/wm.log" 2>&1
      ;;
    mutter)
      owned_by_this_shell "$lifetime" mutter --x11 --replace --sm-disable >"$dir/wm.log" 2>&1
      ;;
    *)
      echo "unknown window manager: $wm" >&2
      return 1
      ;;
  esac
  echo "$!" >>"$dir/pids"
  if ! desktop_wait_for 20 desktop_wm_running; then
    # The folder may be gone by the time someone reads this: the log's end goes with it.
    echo "$wm did not start on $DISPLAY: $(tail -n 5 "$dir/wm.log") (X server $(desktop_x_alive "$dir"):" \
      "$(tail -n 3 "$dir/xvfb.log"))" >&2
    return 1
  fi
}

desktop_x_alive() {
  local group
  group=$(cat "$1/x-server" 2>/dev/null)
  if [ -n "$group" ] && kill -0 "$group" 2>/dev/null; then echo running; else echo gone; fi
}

desktop_stop() {
  local dir=$1 pid
  [ -d "$dir" ] || return 0
  # Newest first: the window manager before its session bus, the X server last. Each runs in a
  # process group of its own, which ends with it.
  if [ -f "$dir/pids" ]; then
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
  fi
  x_server_stop "$dir"
}

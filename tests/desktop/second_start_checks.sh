# A second start of the program while its window is open, as a user makes one from a launcher:
# the second start ends at once with status 0, and the window already open comes to the front.
# Sourced by run_desktop_tests.sh after window_checks.sh; every check prints "FAIL: ..." and
# returns non-zero when it fails.
#
# The ways the window is put behind, by window manager, and what the second start must bring
# about. The launcher's startup id carries the time of the user's click; without one the window
# manager judges the request by the program's own older time: openbox gives the focus all the
# same, mutter (which prevents focus stealing) only marks the window as wanting attention.
# mutter offers no minimising of a dialog.
readonly second_start_table="
openbox covered   launcher active
openbox minimised launcher active
openbox covered   terminal active
mutter  covered   launcher active
mutter  covered   terminal attention
"
# Far more than a start that only asks the running window takes, far less than one that shows
# a window of its own until it is closed.
readonly second_start_limit_ms=5000
readonly cover_title="Another program"

root_window_property() {
  xprop -root "$1" 2>/dev/null | sed -n 's/.*window id # //p' | tr ',' '\n' | sed 's/^ *//; /^$/d'
}

active_window() { root_window_property _NET_ACTIVE_WINDOW | head -n1; }

topmost_window() { root_window_property _NET_CLIENT_LIST_STACKING | tail -n1; }

same_window() { [ -n "$1" ] && [ -n "$2" ] && [ $(($1)) -eq $(($2)) ]; }

is_active() { same_window "$(active_window)" "$1"; }

windows_titled() {
  # The number of managed windows whose whole title is this one.
  windows_titled_ids "$1" | wc -l
}

window_iconic() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Iconic'; }

in_front() {
  # in_front ID: active, topmost and not minimised.
  is_active "$1" && same_window "$(topmost_window)" "$1" && ! window_iconic "$1"
}

wants_attention() {
  window_atoms "$1" _NET_WM_STATE | grep -qx _NET_WM_STATE_DEMANDS_ATTENTION && ! is_active "$1"
}

put_behind() {
  # put_behind WAY DIALOG COVER: the dialog covered by the other program's window, in which the
  # user has just typed (a toolkit stamps its window with the time of each key), or minimised.
  local way=$1 dialog=$2 cover=$3
  case "$way" in
    covered)
      timeout 5 xdotool windowactivate --sync "$cover" >/dev/null 2>&1 || true
      desktop_wait_for 5 is_active "$cover" || return 1
      xdotool type --delay 30 "typing elsewhere"
      same_window "$(topmost_window)" "$cover"
      ;;
    minimised)
      xdotool windowminimize "$dialog"
      desktop_wait_for 5 window_iconic "$dialog" && ! is_active "$dialog"
      ;;
  esac
}

start_again() {
  # start_again PROGRAM LAUNCH_ID_TOOL FROM: the program started once more, from a launcher
  # (with a startup id stamped now) or a terminal (without one). Prints the exit status and the
  # milliseconds taken.
  local program=$1 launch_id_tool=$2 from=$3 id="" started status
  [ "$from" = launcher ] && id=$("$launch_id_tool")
  started=$(date +%s%3N)
  status=0
  env -u QT_QPA_PLATFORM LANGUAGE=en DESKTOP_STARTUP_ID="$id" timeout 20 "$program" >/dev/null 2>&1 || status=$?
  echo "$status $(($(date +%s%3N) - started))"
}

check_second_starts() {
  # check_second_starts WM PROGRAM LAUNCH_ID_TOOL DIALOG: every row of the table for this window
  # manager; LAUNCH_ID_TOOL prints a launcher's startup id (miralo60-launch-startup-id).
  local wm=$1 program=$2 launch_id_tool=$3 dialog=$4 row_wm way from expected cover status took failed=0
  zenity --entry --title="$cover_title" --text="$cover_title" --width=900 --height=700 >/dev/null 2>&1 &
  local cover_pid=$!
  if ! desktop_wait_for 20 window_shown "$cover_title"; then
    echo "FAIL: the other program's window never appeared"
    kill "$cover_pid" 2>/dev/null || true
    return 1
  fi
  cover=$(window_by_title "$cover_title")
  while read -r row_wm way from expected; do
    [ "$row_wm" = "$wm" ] || continue
    local what="$way, started again from a $from"
    if ! put_behind "$way" "$dialog" "$cover"; then
      echo "FAIL: $what: the dialog could not be put behind (active $(active_window), top $(topmost_window))"
      failed=1
      continue
    fi
    read -r status took <<<"$(start_again "$program" "$launch_id_tool" "$from")"
    local row_failed=0
    if [ "$status" -ne 0 ] || [ "$took" -gt "$second_start_limit_ms" ]; then
      echo "FAIL: $what: the second start ended with status $status after $took ms"
      row_failed=1
    fi
    case "$expected" in
      active)
        if ! desktop_wait_for 5 in_front "$dialog"; then
          echo "FAIL: $what: the dialog is not in front (active $(active_window), top $(topmost_window))"
          row_failed=1
        fi
        ;;
      attention)
        if ! desktop_wait_for 5 wants_attention "$dialog"; then
          echo "FAIL: $what: the dialog does not ask for attention" \
            "($(window_atoms "$dialog" _NET_WM_STATE | tr '\n' ' '))"
          row_failed=1
        fi
        ;;
    esac
    [ "$row_failed" -eq 0 ] && echo "$what: the second start ended with status 0 after $took ms, the dialog $expected"
    [ "$row_failed" -eq 0 ] || failed=1
  done <<<"$second_start_table"
  kill "$cover_pid" 2>/dev/null || true
  wait "$cover_pid" 2>/dev/null || true
  return "$failed"
}

two_windows_titled() { [ "$(windows_titled "$1")" -eq 2 ]; }

check_starts_without_session_bus() {
  # check_starts_without_session_bus PROGRAM TITLE: two starts with no session bus to meet on
  # both show their window, titled TITLE.
  local program=$1 title=$2 first second failed=0
  env -u QT_QPA_PLATFORM LANGUAGE=en DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/bus" timeout 60 "$program" \
    >/dev/null 2>&1 &
  first=$!
  env -u QT_QPA_PLATFORM LANGUAGE=en DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/bus" timeout 60 "$program" \
    >/dev/null 2>&1 &
  second=$!
  if desktop_wait_for 20 two_windows_titled "$title"; then
    echo "without a session bus: both starts showed a window"
  else
    echo "FAIL: without a session bus the two starts did not both show a window"
    failed=1
  fi
  kill "$first" "$second" 2>/dev/null || true
  wait "$first" "$second" 2>/dev/null || true
  return "$failed"
}

#!/usr/bin/env bash
# The demo (the real dialog with a simulated TUNE-CUBE) as users meet it: on virtual X servers
# under real window managers, with real timing, driving itself through a whole update while
# the liveness probe pings its windows as desktops do. Each run has its own display:
#   openbox-update  whole update: pings, the bar on screen while it runs, the window hints
#   openbox-silent  the unit stops answering mid-stream: pings during the 10 s reply wait, the
#                   bar held where the unit stopped, the failure box
#   mutter-update   whole update under a compositing manager: as openbox-update
#   openbox-stopped the program stopped for 2.5 s: the probe must see unanswered pings
#   openbox-again   a second start while the window is open, the window covered or minimised:
#                   the second ends at once, the first comes to the front; without a session
#                   bus both starts show a window
#   mutter-again    the same under a window manager that prevents focus stealing
# The runs whose answers must come within 1 s (the updates and the silent unit) go one at a
# time, after the others, so that the deadline measures the program and not the other
# desktops' updates and screen pictures, a load of this test's own. The control run, whose
# pings must go unanswered, and the second starts go side by side first.
# Each desktop has its own session bus (desktop_session.sh) and system bus: the updates run with
# no logind on it (mutter-update, openbox-stopped, openbox-update) or with no system bus at all
# (openbox-silent); the accessibility test reads the inhibitor that logind is asked for. Each
# desktop has its own XDG_STATE_HOME, where the updates' history lines are read from outside.
# Usage: tests/desktop/run_desktop_tests.sh [build folder]   (default: build/default, built before)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build/default}" && pwd)
demo=$build/demo/miralo60-updater-demo
probe=$build/tests/desktop/miralo60-ping-probe
launch_startup_id=$build/tests/desktop/miralo60-launch-startup-id
for tool in "$demo" "$probe" "$launch_startup_id" Xvfb openbox mutter dbus-daemon zenity xdotool xprop xwininfo import \
  convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "missing: $tool (scripts/install-deps.sh installs the packages; build the default preset)" >&2
    exit 2
  fi
done
# shellcheck source=tests/desktop/desktop_session.sh
source "$here/desktop_session.sh"
# shellcheck source=tests/desktop/window_checks.sh
source "$here/window_checks.sh"
# shellcheck source=tests/desktop/second_start_checks.sh
source "$here/second_start_checks.sh"
# shellcheck source=tests/desktop/history_checks.sh
source "$here/history_checks.sh"
# shellcheck source=tests/session/private_system_bus.sh
source "$here/../session/private_system_bus.sh"

readonly dialog_title="ZELMARIN MIRALO 60 Firmware Updater 2.0 "
readonly progress_title="Firmware update in progress, please wait..."
readonly failure_title="Update failed!"
# The silent unit stops at this block; the bar then holds the value of the block before it.
readonly silent_block=246
readonly image_length=23552
readonly block_length=48
# A ping each second for as long as the progress window is up: the stream's pauses alone make
# that at least 9.8 s (491 blocks), the silent unit's reply wait 10 s.
readonly least_progress_pings=8
readonly shot_interval=0.7

work=$(mktemp -d)
keep=${MIRALO_DESKTOP_KEEP:-}
cleanup() {
  local dir
  for dir in "$work"/*/; do
    [ -d "$dir" ] && desktop_stop "$dir"
  done
  if [ -n "$keep" ]; then
    echo "desktop test files kept in $work"
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# What the window manager shows of the two windows while the update runs. Checks for every
# desktop, then those of one window manager. openbox offers minimise and close to every
# framed window whatever the Motif hints say, and full screen to every dialog (only a window
# type other than dialog takes them away there), so it is held to no resizing or maximising.
readonly hint_table="
any     dialog   fixed-size
any     progress fixed-size
any     dialog   motif-lacks     minimise maximise
any     progress motif-lacks     minimise maximise close
any     progress transient-for-dialog
any     progress outer-centred   400 50
openbox dialog   actions-lack    RESIZE MAXIMIZE_HORZ MAXIMIZE_VERT
openbox progress actions-lack    RESIZE MAXIMIZE_HORZ MAXIMIZE_VERT
mutter  dialog   actions-lack    RESIZE MAXIMIZE_HORZ MAXIMIZE_VERT MINIMIZE FULLSCREEN
mutter  progress actions-lack    RESIZE MAXIMIZE_HORZ MAXIMIZE_VERT MINIMIZE FULLSCREEN CLOSE
mutter  progress state-has       SKIP_TASKBAR
"

check_window_hints() {
  local wm=$1 dialog=$2 progress=$3 failed=0 row_wm window check arguments_line id name mask word
  local -a arguments
  while read -r row_wm window check arguments_line; do
    [ -n "$row_wm" ] || continue
    [ "$row_wm" = any ] || [ "$row_wm" = "$wm" ] || continue
    read -r -a arguments <<<"$arguments_line"
    if [ "$window" = dialog ]; then id=$dialog name="main dialog"; else id=$progress name="progress window"; fi
    case "$check" in
      fixed-size) check_fixed_size "$name" "$id" || failed=1 ;;
      motif-lacks)
        mask=0
        for word in "${arguments[@]}"; do
          case "$word" in
            minimise) mask=$((mask | motif_function_minimise)) ;;
            maximise) mask=$((mask | motif_function_maximise)) ;;
            close) mask=$((mask | motif_function_close)) ;;
          esac
        done
        check_motif_functions_lack "$name" "$id" "$mask" || failed=1
        ;;
      transient-for-dialog) check_transient_for "$name" "$id" "$dialog" || failed=1 ;;
      outer-centred) check_centred_outer "$name" "$id" "$dialog" "${arguments[0]}" "${arguments[1]}" || failed=1 ;;
      actions-lack)
        check_atoms_absent "$name" "$id" _NET_WM_ALLOWED_ACTIONS "${arguments[@]/#/_NET_WM_ACTION_}" || failed=1
        ;;
      state-has) check_atoms_present "$name" "$id" _NET_WM_STATE "${arguments[@]/#/_NET_WM_STATE_}" || failed=1 ;;
      *)
        echo "FAIL: unknown check $check"
        failed=1
        ;;
    esac
  done <<<"$hint_table"
  return "$failed"
}

# Samples the whole screen while the progress window is up: one picture every shot_interval,
# the bar's fill on each (fills.txt: sample number and share). Checks the window hints once
# the window has been up a while (the frame comes late). Returns when the window has gone,
# keeping the picture whose fill is nearest the middle as midstream.png. The samples are
# taken uncompressed: PNG encoding of a whole screen takes longer than a sample interval
# under a compositing manager. What happened to each sample is counted in samples.txt, so
# that too few pictures of the bar say which side failed: the picture tool, the window's
# state, or the bar itself.
watch_progress() {
  local dir=$1 wm=$2 probe_pid=$3 dialog progress sample=0 fill shot
  local shots_failed=0 window_gone=0 bar_unread=0 last_error=
  if ! desktop_wait_for 90 window_shown "$progress_title"; then
    echo "FAIL: the progress window never appeared" >>"$dir/checks.txt"
    return
  fi
  progress=$(window_by_title "$progress_title")
  dialog=$(window_by_title "$dialog_title")
  # The window exists before the window manager maps it: a compositing manager maps it only
  # once it has painted its first frame.
  if ! desktop_wait_for 30 window_viewable "$progress"; then
    echo "FAIL: the progress window $progress was never viewable (map state:" \
      "$(xwininfo -id "$progress" 2>&1 | sed -n 's/.*Map State: //p'))" >>"$dir/checks.txt"
    return
  fi
  while kill -0 "$probe_pid" 2>/dev/null && window_viewable "$progress"; do
    sample=$((sample + 1))
    shot=$dir/shots/screen-$sample.bmp
    if ! last_error=$(import -window root "$shot" 2>&1); then
      shots_failed=$((shots_failed + 1))
      echo "picture $sample: import failed: $last_error" >>"$dir/samples.txt"
      sleep "$shot_interval"
      continue
    fi
    # The window hidden while the picture was taken (the update's end) may be missing from it:
    # such a picture tells nothing of the bar.
    if ! window_viewable "$progress"; then
      window_gone=$((window_gone + 1))
      break
    fi
    if fill=$(bar_fill "$shot" "$progress") && [ -n "$fill" ]; then
      echo "$sample $fill" >>"$dir/fills.txt"
    else
      bar_unread=$((bar_unread + 1))
      echo "picture $sample: no bar read (window $(client_rect "$progress"))" >>"$dir/samples.txt"
    fi
    if [ "$sample" -eq 3 ]; then
      for id in "$dialog" "$progress"; do
        xprop -id "$id" WM_NAME _NET_WM_ALLOWED_ACTIONS WM_TRANSIENT_FOR _MOTIF_WM_HINTS _NET_WM_STATE \
          _NET_FRAME_EXTENTS WM_NORMAL_HINTS >>"$dir/xprop.txt" 2>&1
        echo "outer rectangle: $(outer_rect "$id")" >>"$dir/xprop.txt"
      done
      check_window_hints "$wm" "$dialog" "$progress" >>"$dir/checks.txt" || true
    fi
    sleep "$shot_interval"
  done
  echo "pictures taken $sample, failed $shots_failed, bar unread $bar_unread, window gone during the last $window_gone" \
    >>"$dir/samples.txt"
  local middle
  middle=$(awk '{ d = $2 - 0.5; if (d < 0) d = -d; if (best == "" || d < best) { best = d; n = $1 } } END { print n }' \
    "$dir/fills.txt")
  [ -n "$middle" ] && convert "$dir/shots/screen-$middle.bmp" "$dir/midstream.png"
  rm -f "$dir"/shots/screen-*.bmp
}

# The fills sampled while the bar ran: never shrinking, and partly filled at least once.
check_running_fill() {
  local dir=$1
  awk '
    { n++; if ($2 > 0.05 && $2 < 0.95) partial++
      if (n > 1 && $2 < last - 0.02) { printf "FAIL: the bar shrank from %s to %s\n", last, $2; bad = 1 }
      last = $2 }
    END {
      if (n < 3) { printf "FAIL: only %d pictures of the bar\n", n; bad = 1 }
      else if (!partial) { print "FAIL: no picture shows the bar partly filled"; bad = 1 }
      exit bad }' "$dir/fills.txt" || {
    sed 's/^/  /' "$dir/samples.txt" 2>/dev/null
    return 1
  }
}

# The silent unit: the bar never passes the value of the last accepted block and shows it on
# several pictures taken during the reply wait.
check_held_fill() {
  local dir=$1
  local expected=$(((silent_block - 1) * block_length * 100 / image_length))
  awk -v expected="$((expected))" '
    NR == FNR { if ($2 > top) top = $2; next }
    $2 > top - 0.02 { held++ }
    END {
      if (top < expected / 100 - 0.04 || top > expected / 100 + 0.04) {
        printf "FAIL: the bar stopped at %.3f, expected %.2f\n", top, expected / 100; exit 1 }
      if (held < 3) { printf "FAIL: only %d pictures show the held bar\n", held; exit 1 } }' \
    "$dir/fills.txt" "$dir/fills.txt"
}

# The one line each update adds to the history holds these pairs among its own.
readonly history_table="
openbox-update program=miralo60-updater-demo unit=TUNE-CUBE esc-before=1.5 image=2.0 result=ok step=none
openbox-silent program=miralo60-updater-demo unit=TUNE-CUBE esc-before=1.5 image=2.0 result=failed step=write-block
mutter-update  program=miralo60-updater-demo unit=TUNE-CUBE esc-before=1.5 image=2.0 result=ok step=none
"

progress_pings() {
  sed -n "s/^summary \"$progress_title\": seen, answered \([0-9]*\),.*/\1/p" "$1/probe.log"
}

split_checks() {
  # split_checks DIR FILE: the failures a check printed count against the session; the rest is
  # its report.
  grep -v '^FAIL' "$2" || true
  grep '^FAIL' "$2" >>"$1/checks.txt" || true
}

run_demo_with_probe() {
  # run_demo_with_probe DIR NAME [VARIABLE=VALUE]...: the demo in English, driving itself,
  # under the probe, in the background; sets probe_pid.
  local dir=$1 name=$2
  shift 2
  env -u QT_QPA_PLATFORM LANGUAGE=en LANG=en_US.UTF-8 LC_ALL= LC_MESSAGES= \
    MIRALO_DEMO_SCREENSHOTS="$dir/shots" MIRALO_DEMO_SCREENSHOT_PREFIX="$name" "$@" \
    timeout 150 "$probe" --ping "$dialog_title" --ping "$progress_title" --watch "$failure_title" --limit 120 \
    -- "$demo" >"$dir/probe.log" 2>"$dir/demo.log" &
  probe_pid=$!
}

session() {
  local name=$1 wm=$2 dir=$work/$1 status=0
  mkdir -p "$dir/shots"
  : >"$dir/checks.txt"
  : >"$dir/fills.txt"
  desktop_start "$dir" "$wm" || return 1
  # Never the machine's own system bus: an update here must not hold the machine's session.
  if [ "$name" = openbox-silent ]; then
    export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/no-system-bus"
  else
    start_private_system_bus "$dir/system-bus" empty || return 1
  fi
  case "$name" in
    *-update | *-silent)
      local history_before
      history_before=$(history_line_count)
      if [ "$name" = openbox-silent ]; then
        run_demo_with_probe "$dir" "$name" MIRALO_DEMO_SILENT_AT_BLOCK="$silent_block"
      else
        run_demo_with_probe "$dir" "$name"
      fi
      watch_progress "$dir" "$wm" "$probe_pid"
      wait "$probe_pid" || status=$?
      [ "$status" -eq 0 ] || echo "FAIL: the probe ended with status $status" >>"$dir/checks.txt"
      local -a history_pairs
      read -r -a history_pairs <<<"$(awk -v name="$name" '$1 == name { $1 = ""; print }' <<<"$history_table")"
      check_new_history_line "$history_before" "${history_pairs[@]}" >>"$dir/checks.txt" || true
      local pings
      pings=$(progress_pings "$dir")
      if [ "${pings:-0}" -lt "$least_progress_pings" ]; then
        echo "FAIL: ${pings:-0} pings to the progress window answered, expected at least $least_progress_pings" \
          >>"$dir/checks.txt"
      fi
      if [ "$name" = openbox-silent ]; then
        check_held_fill "$dir" >>"$dir/checks.txt" || true
        grep -q "appeared \"$failure_title\"" "$dir/probe.log" ||
          echo "FAIL: no \"$failure_title\" box appeared" >>"$dir/checks.txt"
        [ -s "$dir/shots/$name-failure.png" ] || echo "FAIL: the demo pictured no failure box" >>"$dir/checks.txt"
      else
        check_running_fill "$dir" >>"$dir/checks.txt" || true
        [ -s "$dir/shots/$name-success.png" ] || echo "FAIL: the demo pictured no success" >>"$dir/checks.txt"
      fi
      ;;
    *-stopped)
      # The probe must notice a program that does not serve its window: stopped for 2.5 s,
      # at least one ping waits longer than the 1 s deadline.
      run_demo_with_probe "$dir" "$name" MIRALO_DEMO_FAST=1
      local dialog pid
      if desktop_wait_for 30 window_shown "$dialog_title"; then
        dialog=$(window_by_title "$dialog_title")
        pid=$(xdotool getwindowpid "$dialog" 2>/dev/null || true)
        if [ -n "$pid" ] && ! desktop_wait_for 30 grep -qF "\"$dialog_title\" latency" "$dir/probe.log"; then
          echo "FAIL: the probe had no answer from the main dialog before the stop" >>"$dir/checks.txt"
        elif [ -n "$pid" ]; then
          kill -STOP "$pid"
          sleep 2.5
          kill -CONT "$pid"
        else
          echo "FAIL: the main dialog names no process" >>"$dir/checks.txt"
        fi
      else
        echo "FAIL: the main dialog never appeared" >>"$dir/checks.txt"
      fi
      wait "$probe_pid" || status=$?
      [ "$status" -eq 1 ] || echo "FAIL: the probe ended with status $status, expected 1" >>"$dir/checks.txt"
      grep -Eq "UNANSWERED|TOO LATE" "$dir/probe.log" ||
        echo "FAIL: the probe reported no unanswered ping" >>"$dir/checks.txt"
      ;;
    *-again)
      env -u QT_QPA_PLATFORM LANGUAGE=en LANG=en_US.UTF-8 LC_ALL= LC_MESSAGES= timeout 150 "$demo" \
        >"$dir/demo.log" 2>&1 &
      local first=$!
      if desktop_wait_for 30 window_shown "$dialog_title"; then
        check_second_starts "$wm" "$demo" "$launch_startup_id" "$(window_by_title "$dialog_title")" \
          >"$dir/second-starts.txt" || true
        split_checks "$dir" "$dir/second-starts.txt"
        local dialogs
        dialogs=$(windows_titled "$dialog_title")
        [ "$dialogs" -eq 1 ] ||
          echo "FAIL: $dialogs main dialogs on screen, expected the first start's alone" >>"$dir/checks.txt"
      else
        echo "FAIL: the main dialog never appeared" >>"$dir/checks.txt"
      fi
      kill "$first" 2>/dev/null || true
      wait "$first" 2>/dev/null || true
      if [ "$wm" = openbox ]; then
        check_starts_without_session_bus "$demo" "$dialog_title" >"$dir/no-session-bus.txt" || true
        split_checks "$dir" "$dir/no-session-bus.txt"
      fi
      ;;
  esac
  stop_private_system_bus || true
  desktop_stop "$dir"
  ! grep -q . "$dir/checks.txt"
}

timed_session() {
  # timed_session NAME: the session on its window manager, its output and duration in $work.
  local name=$1 begun=$SECONDS status=0
  session "$name" "${name%%-*}" >"$work/$name.out" 2>&1 || status=$?
  echo "$((SECONDS - begun))" >"$work/$name.seconds"
  return "$status"
}

started=$SECONDS
side_by_side=(openbox-stopped openbox-again mutter-again)
one_at_a_time=(openbox-update openbox-silent mutter-update)
declare -A results
declare -A pids
for name in "${side_by_side[@]}"; do
  (timed_session "$name") &
  pids[$name]=$!
done
for name in "${side_by_side[@]}"; do
  if wait "${pids[$name]}"; then results[$name]=passed; else results[$name]=FAILED; fi
done
for name in "${one_at_a_time[@]}"; do
  if (timed_session "$name"); then results[$name]=passed; else results[$name]=FAILED; fi
done

failed=0
for name in "${one_at_a_time[@]}" "${side_by_side[@]}"; do
  result=${results[$name]}
  [ "$result" = passed ] || failed=1
  dir=$work/$name
  echo "== $name: $result ($(cat "$work/$name.seconds" 2>/dev/null || echo '?') s)"
  grep -h . "$work/$name.out" "$dir/checks.txt" 2>/dev/null | sed 's/^/   /' || true
  grep -h -e '^summary' -e '^max latency' "$dir/probe.log" 2>/dev/null | sed 's/^/   /' || true
  [ -s "$dir/fills.txt" ] && echo "   bar fill per picture: $(awk '{printf "%s ", $2}' "$dir/fills.txt")"
  [ -s "$(XDG_STATE_HOME=$dir/state history_file)" ] &&
    echo "   history: $(tail -n 1 "$(XDG_STATE_HOME=$dir/state history_file)")"
  if [ "$result" = FAILED ]; then
    echo "   --- probe log"
    sed 's/^/   /' "$dir/probe.log" 2>/dev/null | tail -n 40 || true
    echo "   --- program output"
    tail -n 20 "$dir/demo.log" 2>/dev/null | sed 's/^/   /' || true
    [ -s "$dir/xprop.txt" ] && sed 's/^/   /' "$dir/xprop.txt"
  fi
done
echo "desktop tests: $((SECONDS - started)) s"
exit "$failed"

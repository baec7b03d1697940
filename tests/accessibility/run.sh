#!/usr/bin/env bash
# Reads the real program (the demo, on its simulated unit) from outside as a screen reader
# does, in English through a whole update and in German through a failed one, and a unit held
# by another program in each; and logind's list of inhibitors while the update runs. Starts its
# own X server with a window manager, a private session bus, the AT-SPI bus and registry, a
# private system bus with python3-dbusmock's logind, switches accessibility on, and takes all of
# them down again, whatever happens.
#
#   run.sh <miralo60-updater-demo> <expected_texts>
set -euo pipefail
demo=$1
expected_texts=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/session/private_system_bus.sh
source "$here/../session/private_system_bus.sh"
# shellcheck source=tests/session/x_server.sh
source "$here/../session/x_server.sh"
# In a sanitizer build: leaks of Qt's own accessibility bridge are not the program's.
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

for tool in Xvfb openbox dbus-daemon dbus-send /usr/libexec/at-spi-bus-launcher /usr/libexec/at-spi2-registryd; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh installs it)"; exit 1; }
done
/usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0"); import dbusmock' ||
  { echo "missing gir1.2-atspi-2.0, python3-gi or python3-dbusmock (scripts/install-deps.sh installs them)"; exit 1; }

work=$(mktemp -d)
# The demo's updates leave their history lines here, never in the user's own history.
export XDG_STATE_HOME=$work/state
pids=()
cleanup() {
  local pid child
  stop_private_system_bus || true
  x_server_stop "$work"
  # Newest first; the AT-SPI bus launcher's own bus daemon goes with it.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid=${pids[i]}
    for child in $(pgrep -P "$pid" 2>/dev/null || true); do kill "$child" 2>/dev/null || true; done
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Nothing here asks the machine's system bus: the private one below takes its place.
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/no-system-bus"
x_server_start "$work" -screen 0 1024x768x24

# A session bus of our own on a path socket; nothing is started by D-Bus activation.
dbus-daemon --session --address="unix:path=$work/bus" --nofork --print-pid=4 4>"$work/bus.pid" \
  >"$work/dbus.log" 2>&1 &
pids+=($!)
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/bus
for _ in $(seq 100); do [ -S "$work/bus" ] && break; sleep 0.05; done
[ -S "$work/bus" ] || { cat "$work/dbus.log"; echo "session bus did not start"; exit 1; }
unset AT_SPI_BUS_ADDRESS XDG_RUNTIME_DIR

/usr/libexec/at-spi-bus-launcher >"$work/launcher.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  timeout 5 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>&1 && break
  sleep 0.05
done
/usr/libexec/at-spi2-registryd >"$work/registry.log" 2>&1 &
pids+=($!)
# As a screen reader does when it starts.
timeout 10 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
  string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null

# The session held during the update is read from logind's list.
start_private_system_bus "$work/system-bus" logind

# Windows get activated and focused as on a desktop.
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
  { cat "$work/openbox.log"; echo "openbox did not start"; exit 1; }

status=0
for run in "english success" "german failure"; do
  set -- $run
  echo "== $1, update ending in $2"
  timeout 10 "$expected_texts" "$1" >"$work/texts-$1.json"
  timeout 120 /usr/bin/python3 "$here/read_dialog.py" "$demo" "$work/texts-$1.json" "$1" "$2" || status=1
done
exit $status

#!/usr/bin/env bash
# A private system bus for tests of the logind inhibitor, on a path socket (which also crosses
# network namespaces), with python3-dbusmock's logind template on it or an empty bus.
# Source it, then:
#   start_private_system_bus DIR [logind|empty]
#     exports DBUS_SYSTEM_BUS_ADDRESS; with logind, every call to the mock is logged in
#     DIR/logind-calls.log ("... Inhibit \"shutdown:sleep:idle\" ...").
#   list_inhibitors     prints one line per inhibitor held now: what|who|why|mode
#   stop_private_system_bus
# Debian's python3 is named by its path: a python3 of its own on PATH does not see dbusmock.

system_python=/usr/bin/python3
private_bus_pids=()

start_private_system_bus() {
  local dir=$1 kind=${2:-logind}
  mkdir -p "$dir"
  cat >"$dir/system-bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$dir/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_type="method_return"/>
    <allow send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="signal"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
  </policy>
</busconfig>
CONF
  dbus-daemon --nofork --config-file="$dir/system-bus.conf" --print-address=1 >"$dir/address" 2>"$dir/bus.log" &
  private_bus_pids+=($!)
  local i
  for i in $(seq 100); do [ -S "$dir/system_bus_socket" ] && break; sleep 0.05; done
  export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/system_bus_socket"
  [ "$kind" = logind ] || return 0
  "$system_python" -m dbusmock --template logind -l "$dir/logind-calls.log" >"$dir/logind.log" 2>&1 &
  private_bus_pids+=($!)
  for i in $(seq 200); do
    list_inhibitors >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  echo "the logind mock did not come up: $(cat "$dir/logind.log")" >&2
  return 1
}

list_inhibitors() {
  "$system_python" - <<'PY'
import dbus
bus = dbus.SystemBus()
manager = dbus.Interface(bus.get_object("org.freedesktop.login1", "/org/freedesktop/login1"),
                         "org.freedesktop.login1.Manager")
for what, who, why, mode, _uid, _pid in manager.ListInhibitors():
    print(f"{what}|{who}|{why}|{mode}")
PY
}

stop_private_system_bus() {
  local pid
  for pid in "${private_bus_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  # A killed process ends with 143: not a failure of the caller's (which may run under set -e).
  for pid in "${private_bus_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  private_bus_pids=()
}

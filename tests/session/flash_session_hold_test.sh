#!/usr/bin/env bash
# miralo60-flash holds off shutdown, sleep and idle through logind while its update writes,
# lets go when it is done, and updates all the same where the system bus has no logind on it.
# Two whole updates run side by side, each against its own FUSE node with a simulated unit
# behind it: one on a private system bus with logind's mock, one on a bus without it.
#   flash_session_hold_test.sh MIRALO60_FLASH MIRALO60_SIM_NODE
# Exit status 77 (skipped) where FUSE cannot be mounted. KEEP_WORK=1 keeps the work folder
# (the programs' output, the mock's log) for a look afterwards.
set -u
flash=$1
sim_node=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/session/private_system_bus.sh
source "$here/private_system_bus.sh"

reason="The firmware of the ESC is being updated. Interrupting the update can leave the ESC unusable."
inhibitor="shutdown:sleep:idle|miralo60-flash|$reason|block"

if ! [ -r /dev/fuse ] || ! [ -w /dev/fuse ]; then
  echo "skipped: /dev/fuse cannot be used here"
  exit 77
fi

work=$(mktemp -d /tmp/miralo-session-hold-XXXXXX)
node_pids=()
flash_pids=()
cleanup() {
  local pid
  for pid in "${flash_pids[@]}" "${node_pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${flash_pids[@]}" "${node_pids[@]}"; do wait "$pid" 2>/dev/null; done
  stop_private_system_bus
  [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Serves a node with a simulated TUNE-CUBE behind it; its path in served_path.
served_path=
serve_node() {
  local name=$1 i
  "$sim_node" >"$work/$name.node" 2>&1 &
  node_pids+=($!)
  for i in $(seq 100); do
    served_path=$(head -n 1 "$work/$name.node")
    [ -n "$served_path" ] && return 0
    sleep 0.05
  done
  fail "no node served: $(cat "$work/$name.node")"
  return 1
}

# Runs the program on a node over a bus, in the background, with more options if given.
start_update() {
  local name=$1 node=$2 bus=$3
  shift 3
  DBUS_SYSTEM_BUS_ADDRESS=$bus "$flash" --device "$node" --yes --lang en "$@" >"$work/$name.out" \
    2>"$work/$name.err" &
  flash_pids+=($!)
}

running() { [ -e "/proc/$1" ] && ! grep -q '^State:.*zombie' "/proc/$1/status" 2>/dev/null; }

# Whether an inhibitor of the program is listed now (a list that cannot be had is a failure,
# never taken for an empty one).
listed() {
  local all
  all=$(DBUS_SYSTEM_BUS_ADDRESS=$logind_bus list_inhibitors) || {
    fail "the inhibitors cannot be listed"
    return 0
  }
  grep -qF "|miralo60-flash|" <<<"$all"
}

# The update's end: its status, one summary line of success, the success text.
check_update() {
  local name=$1 status=$2
  [ "$status" -eq 0 ] || fail "$name: status $status: $(cat "$work/$name.err")"
  [ "$(wc -l <"$work/$name.out")" -eq 1 ] && grep -q ' esc-before=1.5 image=2.0 result=ok step=none blocks=491/491 port=- serial=- removed=no$' "$work/$name.out" ||
    fail "$name: standard output is not the one summary line: $(cat "$work/$name.out")"
  grep -qxF "The update of the ESC was successful!" "$work/$name.err" || fail "$name: no success text"
}

serve_node logind || exit 1
logind_node=$served_path
serve_node plain || exit 1
plain_node=$served_path
start_private_system_bus "$work/logind-bus" logind || exit 1
logind_bus=$DBUS_SYSTEM_BUS_ADDRESS
start_private_system_bus "$work/plain-bus" empty || exit 1
plain_bus=$DBUS_SYSTEM_BUS_ADDRESS

# With --repeat the program goes on running after its update, so that the end of the hold can
# be seen apart from the end of the program.
start_update logind "$logind_node" "$logind_bus" --repeat
logind_flash=${flash_pids[0]}
start_update plain "$plain_node" "$plain_bus"
plain_flash=${flash_pids[1]}

# The inhibitor, read from outside as systemd-inhibit --list reads it, while the update runs.
held_while_writing=no
for _ in $(seq 300); do
  running "$logind_flash" || break
  if DBUS_SYSTEM_BUS_ADDRESS=$logind_bus list_inhibitors | grep -qxF "$inhibitor"; then
    held_while_writing=yes
    break
  fi
  sleep 0.1
done
[ "$held_while_writing" = yes ] || fail "no inhibitor '$inhibitor' listed while the update ran: $(
  DBUS_SYSTEM_BUS_ADDRESS=$logind_bus list_inhibitors)"

# Once the update is over and the program waits for the next unit, the inhibitor is gone
# (logind drops it when its descriptor is closed; the mock notices a little later).
waiting_after_update=no
for _ in $(seq 300); do
  running "$logind_flash" || break
  if grep -q "successful" "$work/logind.err" && grep -q "^Waiting for a programming unit" "$work/logind.err"; then
    waiting_after_update=yes
    break
  fi
  sleep 0.1
done
[ "$waiting_after_update" = yes ] || fail "the program did not go on waiting after its update: $(cat "$work/logind.err")"
let_go=no
for _ in $(seq 50); do
  if ! listed; then
    let_go=yes
    break
  fi
  sleep 0.1
done
[ "$let_go" = yes ] || fail "the inhibitor is still listed after the update"
running "$logind_flash" || fail "the program ended before the hold could be seen gone"
kill -INT "$logind_flash"

wait "$logind_flash"
check_update logind $?
wait "$plain_flash"
check_update plain $?
flash_pids=()

grep -qF "Inhibit \"shutdown:sleep:idle\" \"miralo60-flash\" \"$reason\" \"block\"" "$work/logind-bus/logind-calls.log" ||
  fail "no Inhibit call in the mock's log: $(cat "$work/logind-bus/logind-calls.log")"
[ "$(grep -c '^[0-9.]* Inhibit ' "$work/logind-bus/logind-calls.log")" -eq 1 ] || fail "more than one Inhibit call"
# Without logind the update says nothing about it.
! grep -qi 'shutdown\|sleep' "$work/plain.err" || fail "a note about the hold without logind: $(cat "$work/plain.err")"

# Both units hold the program's image.
for pid in "${node_pids[@]}"; do kill -TERM "$pid"; done
for name in logind plain; do
  wait "${node_pids[0]}"
  node_pids=("${node_pids[@]:1}")
  grep -q "flash holds the image: yes" "$work/$name.node" || fail "$name: $(tail -n 1 "$work/$name.node")"
done

[ "$failures" -eq 0 ] || exit 1
echo "the update held off shutdown, sleep and idle while it wrote, and ran without logind as well"

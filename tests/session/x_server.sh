# shellcheck shell=bash
# A virtual X server of a test's own, on a display no other server has, that never outlives the
# shell that started it. Sourced by every test script that needs a display.
#
#   x_server_start DIR [Xvfb options...]   starts Xvfb, exports DISPLAY, keeps its log in
#                                          DIR/xvfb.log and the id to stop it by in DIR/x-server
#   x_server_stop DIR                      ends it; safe to repeat
#   owned_by_this_shell LIFETIME COMMAND...
#                                          runs a command in the background in a process group
#                                          of its own that ends when this shell ends (the
#                                          parent's death signal) or after LIFETIME seconds
#
# Why not Xvfb -displayfd: it takes the first display whose sockets it can create, and the
# socket that decides is the abstract one, which belongs to the network namespace, not to
# this /tmp. A server started with a private /tmp (or left behind by a killed test) holds it
# with no lock file here; and servers started at the same moment race for one number. So the
# number is chosen here, one starter at a time, past lock files, socket files and abstract
# sockets alike, and the server on it is checked to be the one started.

x_server_lock_file=/tmp/.miralo60-x-displays.lock

owned_by_this_shell() {
  local lifetime=$1
  shift
  # timeout makes the process group of its own (its id is $!), so that a stop ends everything
  # the command started; setpriv gives it the parent's death signal, which timeout hands on.
  setpriv --pdeathsig TERM timeout "$lifetime" "$@" &
}

x_display_taken() {
  local number=$1
  [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] ||
    awk -v name="@/tmp/.X11-unix/X$number" '$NF == name { found = 1 } END { exit !found }' /proc/net/unix
}

# The process that holds the display's lock file, as Xvfb writes it.
x_display_holder() {
  local holder=
  { read -r holder <"/tmp/.X$1-lock"; } 2>/dev/null || true
  echo "${holder// /}"
}

x_server_start() {
  local dir=$1 lifetime=${X_SERVER_LIFETIME:-600} number starter holder lock status=1
  shift
  mkdir -p "$dir"
  : >"$dir/x-server"
  exec {lock}>>"$x_server_lock_file"
  if ! flock -w 60 "$lock"; then
    echo "no display: another test held the display allocation for 60 s" >&2
    exec {lock}>&-
    return 1
  fi
  for number in $(seq 20 199); do
    x_display_taken "$number" && continue
    # Without the allocation's lock: the server would otherwise hold it for its whole life.
    owned_by_this_shell "$lifetime" Xvfb ":$number" -nolisten tcp "$@" >"$dir/xvfb.log" 2>&1 {lock}>&-
    starter=$!
    echo "$starter" >"$dir/x-server"
    # Ready: the lock file names a child of the starter, and the server answers on the display.
    # Anything else on that number (a server that slipped in) ends this server, and the next
    # number is tried.
    holder=
    local deadline=$((SECONDS + 20))
    while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$starter" 2>/dev/null; do
      holder=$(x_display_holder "$number")
      if [ -n "$holder" ] && [ "$(ps -o ppid= -p "$holder" 2>/dev/null | tr -d ' ')" = "$starter" ] &&
        xprop -display ":$number" -root >/dev/null 2>&1; then
        status=0
        break
      fi
      sleep 0.05
    done
    if [ "$status" -eq 0 ] && grep -q 'Failed to establish all listening sockets' "$dir/xvfb.log"; then
      status=1
    fi
    [ "$status" -eq 0 ] && break
    echo "display :$number not taken (server $(kill -0 "$starter" 2>/dev/null && echo running || echo gone)," \
      "lock held by '${holder:-nobody}'): $(tail -n 3 "$dir/xvfb.log")" >>"$dir/x-server-attempts.log"
    x_server_stop "$dir"
    # A server that answered nowhere within 20 s is not a busy display but a broken start.
    [ "$SECONDS" -lt "$deadline" ] || break
  done
  exec {lock}>&-
  if [ "$status" -ne 0 ]; then
    echo "no X server started: $(tail -n 5 "$dir/x-server-attempts.log" 2>/dev/null)" >&2
    return 1
  fi
  export DISPLAY=":$number"
}

x_server_stop() {
  local dir=$1 group
  group=$(cat "$dir/x-server" 2>/dev/null)
  [ -n "$group" ] || return 0
  kill -TERM -- "-$group" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 -- "-$group" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL -- "-$group" 2>/dev/null || true
  : >"$dir/x-server"
}

# shellcheck shell=bash
# What an update leaves in the history of the desktop it ran on (desktop_start's
# XDG_STATE_HOME), read from outside as a script of the user's would read it. Sourced by
# run_desktop_tests.sh; a failed check prints "FAIL: ..." and returns non-zero.

history_file() { echo "$XDG_STATE_HOME/miralo60-updater/history.log"; }

history_line_count() {
  local file
  file=$(history_file)
  if [ -f "$file" ]; then wc -l <"$file"; else echo 0; fi
}

check_new_history_line() {
  # check_new_history_line LINES_BEFORE KEY=VALUE...: exactly one line was added since the
  # file had LINES_BEFORE lines, and every pair is one of its own.
  local before=$1 after line pair failed=0
  shift
  if [ "$#" -eq 0 ]; then
    echo "FAIL: no pairs to look for in the history"
    return 1
  fi
  after=$(history_line_count)
  if [ "$after" -ne $((before + 1)) ]; then
    echo "FAIL: $((after - before)) new lines in the history, expected 1"
    return 1
  fi
  line=$(tail -n 1 "$(history_file)")
  for pair in "$@"; do
    if ! tr ' ' '\n' <<<"$line" | grep -qxF -- "$pair"; then
      echo "FAIL: the history line lacks $pair: $line"
      failed=1
    fi
  done
  return "$failed"
}

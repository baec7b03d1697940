#!/bin/sh
# Runs a Windows program under Wine for ctest. Now and then Wine fails to start a program at
# all: it ends at once with a failure status and not a byte of output, before the program ran
# (every test program here prints something first). That, and only that, is retried once,
# with a line in the log saying so; any other failure stands.
#   wine_run.sh <program.exe> [arguments...]
out=$(mktemp) || exit 1
wine "$@" >"$out" 2>&1
status=$?
if [ "$status" -ne 0 ] && [ ! -s "$out" ]; then
  echo "wine_run: Wine ended $1 with status $status before it printed anything; starting it once more" >&2
  wine "$@" >"$out" 2>&1
  status=$?
fi
cat "$out"
rm -f "$out"
exit "$status"

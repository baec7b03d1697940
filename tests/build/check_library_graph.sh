#!/bin/sh
# Configures the project into a folder of its own for CMake's target graph, then checks that
# the project's libraries form no cycle.
# Usage: check_library_graph.sh <cmake> <source dir> <work dir> <python3> <library_graph.py>
set -eu
cmake=$1 source=$2 work=$3 python=$4 checker=$5
mkdir -p "$work"
if ! "$cmake" -S "$source" -B "$work/build" -G Ninja --graphviz="$work/targets.dot" >"$work/configure.log" 2>&1; then
  cat "$work/configure.log"
  exit 1
fi
exec "$python" "$checker" "$work/targets.dot"

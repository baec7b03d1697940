#!/usr/bin/env bash
# Runs the demo (simulated TUNE-CUBE, real timing, about 20 s) in English and German on
# virtual X servers under the openbox window manager, so that the windows have their title
# bars and frames and the progress window sits above the dialog as a user sees it, and saves
# pictures of its states into docs/: no unit, ready, the confirmation box, progress, success,
# and a failed update (its error box and the hint afterwards).
# Usage: scripts/screenshots.sh [build folder]   (default: build/default, built here)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/default}
if [ $# -eq 0 ]; then
  cmake --preset default
fi
cmake --build "$build" -j 2 --target miralo60-updater-demo
demo="$build/demo/miralo60-updater-demo"
mkdir -p docs
# shellcheck source=tests/desktop/desktop_session.sh
source tests/desktop/desktop_session.sh

work=$(mktemp -d)
cleanup() {
  local dir
  for dir in "$work"/run-*/; do
    [ -d "$dir" ] && desktop_stop "$dir"
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

run_demo() {
  # Each run on its own desktop, so that the runs can go side by side; the desktop's own
  # XDG_STATE_HOME keeps the demo's history lines out of the user's history.
  local lang=$1 locale=$2 fail_at=$3 dir="$work/run-$1-$3"
  desktop_start "$dir" openbox
  # Real timing: the window manager takes down the box and frames the progress window in the
  # time it has on a user's desktop before the pictures are taken.
  env -u QT_QPA_PLATFORM LANGUAGE="$lang" LANG="$locale" LC_ALL= LC_MESSAGES= \
    MIRALO_DEMO_FAIL_AT_BLOCK="$fail_at" \
    MIRALO_DEMO_SCREENSHOTS="$work" MIRALO_DEMO_SCREENSHOT_PREFIX="linux-$lang-$fail_at" \
    timeout 120 "$demo" 2>"$dir/demo.log"
  desktop_stop "$dir"
}

runs=()
for pair in en:en_US.UTF-8 de:de_DE.UTF-8; do
  for fail_at in 0 200; do
    run_demo "${pair%%:*}" "${pair#*:}" "$fail_at" &
    runs+=($!)
  done
done
for run in "${runs[@]}"; do
  wait "$run"
done

for lang in en de; do
  for state in no-unit ready confirm progress success; do
    cp "$work/linux-$lang-0-$state.png" "docs/linux-$lang-$state.png"
  done
  cp "$work/linux-$lang-200-failure.png" "docs/linux-$lang-failure.png"
  cp "$work/linux-$lang-200-failure-hint.png" "docs/linux-$lang-failure-hint.png"
done
ls -1 docs/linux-*.png

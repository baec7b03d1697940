#!/usr/bin/env bash
# Runs the demo (simulated TUNE-CUBE) under a virtual X server in English and German and saves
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
demo="$build/ui/qt/miralo60-updater-demo"
mkdir -p docs

shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT

run_demo() {
  local lang=$1 locale=$2 fail_at=$3
  # No window manager runs here, so the windows show without title bars.
  env -u QT_QPA_PLATFORM LANGUAGE="$lang" LANG="$locale" LC_ALL= LC_MESSAGES= \
    MIRALO_DEMO_FAST=1 MIRALO_DEMO_FAIL_AT_BLOCK="$fail_at" \
    MIRALO_DEMO_SCREENSHOTS="$shots" MIRALO_DEMO_SCREENSHOT_PREFIX="linux-$lang-$fail_at" \
    timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" "$demo"
}

for pair in en:en_US.UTF-8 de:de_DE.UTF-8; do
  lang=${pair%%:*}
  locale=${pair#*:}
  run_demo "$lang" "$locale" 0
  run_demo "$lang" "$locale" 200
  for state in no-unit ready confirm progress success; do
    cp "$shots/linux-$lang-0-$state.png" "docs/linux-$lang-$state.png"
  done
  cp "$shots/linux-$lang-200-failure.png" "docs/linux-$lang-failure.png"
  cp "$shots/linux-$lang-200-failure-hint.png" "docs/linux-$lang-failure-hint.png"
done
ls -1 docs/linux-*.png

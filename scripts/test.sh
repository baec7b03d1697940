#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test: the Linux build, the program
# under real window managers, the same build under AddressSanitizer and
# UndefinedBehaviorSanitizer, the fuzzers for a bounded time, and the Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(nproc)

echo "== Linux build and tests"
cmake --preset default
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

echo "== Desktop tests under openbox and mutter"
timeout 600 bash tests/desktop/run_desktop_tests.sh build/default

echo "== Sanitizer build and tests"
cmake --preset sanitize
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"

echo "== Fuzzers"
bash scripts/fuzz.sh

echo "== Windows build under Wine"
bash scripts/test-windows.sh

echo "== Debian package"
bash scripts/test-package.sh

#!/usr/bin/env bash
# Installs what is needed, builds the updater and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default
cmake --build --preset default -j "$(nproc)" --target miralo60-updater
exec ./build/default/ui/qt/miralo60-updater

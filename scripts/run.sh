#!/usr/bin/env bash
# Builds Quillet and starts the desktop program.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

if [ -x build/src/platform/qt/quillet ]; then
  exec build/src/platform/qt/quillet "$@"
fi
echo "Everything is built; the desktop window is not part of this build yet."
echo "Try the scripted driver: build/src/quillet-drive SCRIPT"

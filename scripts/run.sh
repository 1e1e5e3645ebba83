#!/usr/bin/env bash
# Builds Quillet and starts the desktop program.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

exec build/src/platform/qt/quillet "$@"

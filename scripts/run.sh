#!/usr/bin/env bash
# Builds Quillet and starts the desktop program.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh run

# The program alone: the tests need more packages (scripts/setup.sh test).
cmake --preset default -DQUILLET_TESTS=OFF >/dev/null
cmake --build --preset default -j "$(nproc)"

exec build/src/platform/qt/quillet "$@"

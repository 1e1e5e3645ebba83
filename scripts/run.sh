#!/usr/bin/env bash
# Builds the optimised Quillet (the release preset) and starts the desktop program.
# Arguments go to the program: scripts/run.sh run1.dsc opens that set.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh run

# The program alone: the tests and benchmarks need more packages (scripts/setup.sh test
# and bench).
cmake --preset release -DQUILLET_TESTS=OFF -DQUILLET_BENCHMARKS=OFF >/dev/null
cmake --build --preset release -j "$(nproc)" --target quillet

exec build-release/src/platform/qt/quillet "$@"

#!/usr/bin/env bash
# Checks the format of every C++ file (scripts/check-format.sh), builds Quillet and
# runs every test: the normal build, then everything but the Qt platform on its own
# (the noqt preset: the core, the forms and the tools need no Qt), then the whole suite
# again under AddressSanitizer and UndefinedBehaviorSanitizer. In CI (the environment
# variable CI is set) it ends with 60 seconds of fuzzing per fuzz target.
#   scripts/test.sh           everything
#   scripts/test.sh --quick   the normal build only, without the format check
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh test

export LANG=C.UTF-8
jobs=$(nproc)

if [ "${1:-}" != "--quick" ]; then
  scripts/check-format.sh
fi

cmake --preset default -DQUILLET_TESTS=ON >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

if [ "${1:-}" != "--quick" ]; then
  cmake --preset noqt >/dev/null
  cmake --build --preset noqt -j "$jobs"
  ctest --preset noqt -j "$jobs"

  cmake --preset sanitize >/dev/null
  cmake --build --preset sanitize -j "$jobs"
  ctest --preset sanitize -j "$jobs"
fi

if [ "${1:-}" != "--quick" ] && [ -n "${CI:-}" ]; then
  scripts/fuzz.sh 60
fi

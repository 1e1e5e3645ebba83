#!/usr/bin/env bash
# Checks that every C++ file of the tree is formatted as the repository's .clang-format
# says, with clang-format 14 (Debian's clang-format-14): a dry run that changes nothing,
# lists each difference and fails on any. `clang-format-14 -i FILE` formats a file.
set -euo pipefail
cd "$(dirname "$0")/.."

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.h' '*.hpp' '*.cpp' '*.cc')
else
  mapfile -t files < <(find src tools tests bench fuzz -type f \
    \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) | sort)
fi

clang-format-14 --style=file --dry-run --Werror "${files[@]}"
echo "clang-format: ${#files[@]} files formatted as .clang-format says"

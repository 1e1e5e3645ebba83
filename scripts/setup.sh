#!/usr/bin/env bash
# Installs the Debian packages that a command of Quillet needs, and only those. Does
# nothing when all of them are present.
#   scripts/setup.sh          building and running the program (scripts/run.sh)
#   scripts/setup.sh test     and the tests: GoogleTest, SciPy, clang-format, clang for
#                             the fuzz targets, and what the package test needs
#                             (scripts/test.sh)
#   scripts/setup.sh bench    and Google Benchmark (scripts/bench.sh)
#   scripts/setup.sh fuzz     and clang with its sanitizer runtimes (scripts/fuzz.sh)
#   scripts/setup.sh package  and what `cpack -G DEB` needs: dpkg-shlibdeps (dpkg-dev)
#                             and file
set -euo pipefail

build=(g++ cmake ninja-build pkg-config qt6-base-dev libgl-dev)
fuzz=(clang libclang-rt-dev)
# cpack -G DEB: dpkg-shlibdeps finds the libraries the programs need, with file's help.
package=(dpkg-dev file)
# The type of description files, read as a desktop reads it (update-mime-database, gio).
mime=(shared-mime-info libglib2.0-bin)

case "${1:-run}" in
  run) packages=("${build[@]}") ;;
  test) packages=("${build[@]}" libgtest-dev libgmock-dev python3-scipy clang-format-14 "${fuzz[@]}"
    "${package[@]}" "${mime[@]}") ;;
  bench) packages=("${build[@]}" libbenchmark-dev) ;;
  fuzz) packages=("${build[@]}" "${fuzz[@]}") ;;
  package) packages=("${build[@]}" "${package[@]}") ;;
  *)
    echo "usage: scripts/setup.sh [run|test|bench|fuzz|package]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Quillet needs these Debian packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  sudo apt-get update
  sudo DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
else
  echo "Installing them needs administrator rights. Run:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

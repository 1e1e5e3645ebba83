#!/usr/bin/env bash
# Fuzzes the program with libFuzzer: description-file bytes, experiment-file bytes and
# quillet-drive scripts, each through the whole form logic on the headless platform,
# and the set report, fast against plain, on files made from the input.
#   scripts/fuzz.sh            60 seconds per target
#   scripts/fuzz.sh SECONDS    SECONDS per target
# Builds with clang, AddressSanitizer and UndefinedBehaviorSanitizer in build-fuzz/.
# A crash or a broken rule fails the run; its input is copied to
# fuzz/regressions/<target>/, where the normal test build replays it from then on.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=${1:-60}
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "usage: scripts/fuzz.sh [SECONDS]" >&2
  exit 2
fi

scripts/setup.sh fuzz

build=$root/build-fuzz
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g"
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DQUILLET_FUZZ=ON -DQUILLET_TESTS=OFF -DQUILLET_WITH_QT=OFF -DQUILLET_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target \
  fuzz_description_file fuzz_experiment_file fuzz_script fuzz_set_report quillet_fuzz_seeds

# Seeds: small generated files and the scenario scripts. The corpus grows in build-fuzz/.
corpus=$build/corpus
"$build/fuzz/quillet_fuzz_seeds" "$corpus"
mkdir -p "$corpus/script"
cp tests/scenarios/*.qdrive "$corpus/script/" 2>/dev/null || true

declare -A max_len=([description_file]=32768 [experiment_file]=8192 [script]=4096 [set_report]=16384)
failed=()
for target in description_file experiment_file script set_report; do
  regressions=$root/fuzz/regressions/$target
  crashes=$build/crashes/$target
  mkdir -p "$regressions" "$crashes"
  rm -f "$crashes"/*
  echo "== fuzz_$target: ${seconds}s"
  # Seeds and regressions are read; new inputs go to the corpus in the build folder.
  if ! "$build/fuzz/fuzz_$target" "$corpus/$target" "$regressions" \
      -max_total_time="$seconds" -max_len="${max_len[$target]}" -timeout=30 \
      -rss_limit_mb=4096 -artifact_prefix="$crashes/" -print_final_stats=1; then
    failed+=("$target")
    for input in "$crashes"/*; do
      [ -e "$input" ] || continue
      cp "$input" "$regressions/"
      echo "fuzz_$target: the failing input is now fuzz/regressions/$target/$(basename "$input")"
    done
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzzing failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzzing found nothing in ${seconds}s per target"

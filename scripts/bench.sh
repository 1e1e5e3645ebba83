#!/usr/bin/env bash
# Builds the release preset and runs the benchmarks. Each one measures a command of
# the program against the floor of the same work done plainly in the same run, and
# this script prints the ratios with their bounds and whether each holds.
#   scripts/bench.sh
# Exits 1 when a bound does not hold. Raw results: build-release/bench-results/*.json
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh bench

# The benchmarks need no tests built.
cmake --preset release -DQUILLET_TESTS=OFF >/dev/null
targets=(HeadlessRefreshBench DeleteBench RefreshMemoryBench CheckBench ImportBench)
# The start-up benchmark needs the Qt platform.
if cmake --build --preset release --target help | grep -q '^StartupBench:'; then
  targets+=(StartupBench ListingBench)
fi
cmake --build --preset release -j "$(nproc)" --target "${targets[@]}"

results=build-release/bench-results
mkdir -p "$results"
for target in "${targets[@]}"; do
  binary=$(find build-release/bench -type f -name "$target" -perm -u+x | head -n 1)
  echo "== $target"
  "$binary" --benchmark_format=console --benchmark_out="$results/$target.json" \
    --benchmark_out_format=json
done

python3 - "$results" <<'EOF'
import json, os, sys

folder = sys.argv[1]

def runs(target):
    path = os.path.join(folder, target + ".json")
    if not os.path.exists(path):
        return None
    with open(path) as f:
        return [b for b in json.load(f)["benchmarks"] if "error_occurred" not in b]

def by_records(benchmarks):
    return {int(b["records"]): b for b in benchmarks}

checks = []  # (what, ratio, bound)
refresh = runs("HeadlessRefreshBench")
if refresh:
    r = by_records(refresh)
    checks.append(("refresh of 100,000 records / reading them and writing the listing",
                   r[100000]["ratio"], 3.0))
    checks.append(("refresh time per record at 100,000 / at 1,000",
                   r[100000]["us_per_record"] / r[1000]["us_per_record"], 1.5))
delete = {b["name"].split("/")[0]: b for b in runs("DeleteBench") or []}
if "BM_DeleteFirstRecord" in delete:
    checks.append(("deleting record 0 of 100,000 / copying the file twice",
                   delete["BM_DeleteFirstRecord"]["ratio"], 2.0))
if "BM_UndoDeleteAll" in delete:
    checks.append(("undoing Delete All Lines of 100,000 records / copying the file once",
                   delete["BM_UndoDeleteAll"]["ratio"], 2.0))
startup = runs("StartupBench")
if startup:
    checks.append(("start-up to the first shown main window / a bare Qt dialog program",
                   startup[0]["ratio"], 1.5))
else:
    checks.append(("start-up to the first shown main window (needs the Qt platform)", None, 1.5))
listing = runs("ListingBench")
if listing:
    l = by_records(listing)
    small = l.get(1000)
    def scaled(what, size, counter, bound, label):
        if small is None or size not in l:
            checks.append(("%s (%s records left out: see its output)" % (what, label), "skip", bound))
            return
        checks.append((what, l[size][counter] / small[counter], bound))
    for size, label in ((1000000, "1,000,000"), (10000000, "10,000,000")):
        scaled("Recognition in the window, %s records / 1,000" % label, size,
               "recognition_ms", 2.0, label)
    scaled("Complete of a new description, 1,000,000 records / 1,000", 1000000,
           "complete_ms", 2.0, "1,000,000")
    for counter, name in (("select_line_ms", "Select Line"), ("go_to_line_ms", "Go to Line"),
                          ("ctrl_end_ms", "Ctrl+End"), ("page_down_ms", "Page Down")):
        scaled("%s at 10,000,000 records / 1,000" % name, 10000000, counter, 2.0, "10,000,000")
        if 10000000 in l:
            checks.append(("%s at 10,000,000 records, ms / 50 ms" % name,
                           l[10000000][counter] / 50.0, 1.0))
    scaled("Complete with the Set Summary open, 1,000,000 records / 1,000", 1000000,
           "summary_complete_ms", 3.0, "1,000,000")
    scaled("peak memory of the window at 10,000,000 records / 1,000", 10000000, "peak_MB",
           1.25, "10,000,000")
    scaled("headless Open and Recognition, 1,000,000 records / 1,000", 1000000,
           "headless_refresh_ms", 2.0, "1,000,000")
elif startup:
    checks.append(("the listing in the window (needs the Qt platform)", None, 2.0))
check = runs("CheckBench")
if check:
    checks.append(("quillet-check of 1,000,000 + 1,000,000 records / cat of both files (processor time)",
                   check[0]["ratio"], 2.0))
    checks.append(("quillet-check peak memory / 100 MB", check[0]["peak_mb"] / 100.0, 1.0))
imports = by_records(runs("ImportBench") or [])
if 1000000 in imports and 100000 in imports:
    r = imports
    checks.append(("importing 1,000,000 rows of 20 columns / exporting the same set (processor time)",
                   r[1000000]["ratio"], 3.0))
    checks.append(("peak memory of importing 1,000,000 rows / of importing 100,000",
                   r[1000000]["import_peak_kb"] / r[100000]["import_peak_kb"], 1.25))
else:
    checks.append(("importing 1,000,000 rows against exporting them (not measured: see its output)",
                   None, 3.0))
memory = runs("RefreshMemoryBench")
if memory:
    checks.append(("peak memory of a refresh of 100,000 records / twice the file plus the listing",
                   memory[0]["ratio"], 1.0))

print()
print("%-80s %7s %7s  %s" % ("ratio", "value", "bound", "holds"))
failed = False
for what, ratio, bound in checks:
    if ratio == "skip":
        # A set the disk has no room for is left out, with a message, not failed.
        print("%-80s %7s %7.2f  %s" % (what, "-", bound, "left out"))
        continue
    if ratio is None:
        print("%-80s %7s %7.2f  %s" % (what, "-", bound, "not measured"))
        failed = True
        continue
    holds = ratio <= bound
    failed = failed or not holds
    print("%-80s %7.2f %7.2f  %s" % (what, ratio, bound, "yes" if holds else "NO"))
sys.exit(1 if failed else 0)
EOF

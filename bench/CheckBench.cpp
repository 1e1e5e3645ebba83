// quillet-check over a training and a recognition set of a million records each, run
// as the program itself in a child process, against the floor of reading both files
// with cat in the same run; and the child's peak memory.
#include "BenchSet.h"
#include "support/RecordFiles.h"

#include <benchmark/benchmark.h>

#include <limits>
#include <string>

namespace {

using namespace quillet;
using namespace quillet::bench;
using test::StoredParameter;

// A set of realistic spread: 20 range parameters of 10 subranges, each description
// giving most of them a value drawn at random, so that almost every description is
// distinct; one in a hundred repeats an earlier one.
void WriteCheckSet(const fs::path& dir, int count) {
    const std::string dsc = (dir / "run1.dsc").string();
    Must(CreateEmptyDescriptionFile(NoHistory(), dsc), "making the description file");
    for (int k = 0; k < kCodesPerRecord; ++k) {
        const std::string name = "Parameter " + std::to_string(k);
        Must(
            StoreNewParameter(NoHistory(), dsc, StoredParameter(k, name.c_str(), UNSET, 10, 0, 100))
                    .outcome == StoreResult::Outcome::Stored,
            "storing a parameter");
    }
    std::uint64_t seed = 0x9E3779B97F4A7C15ull;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<unsigned>(seed >> 33);
    };
    for (const char* name : {"run1.trn", "run1.exp"}) {
        const bool training = std::string(name) == "run1.trn";
        File file;
        Must(file.Open((dir / name).string(), OpenMode::WriteTruncate), "making the set");
        ExperimentRecord record;
        ExperimentRecord earlier;
        ResetExperimentRecord(earlier);
        for (int i = 0; i < count; ++i) {
            if (i % 100 == 99) {
                Must(file.Write(&earlier, sizeof earlier), "writing the set");
                continue;
            }
            ResetExperimentRecord(record);
            for (int k = 0; k < kCodesPerRecord; ++k) {
                const unsigned draw = next();
                if (draw % 8 == 0)
                    continue;
                const std::string code = ValueCode(k, static_cast<int>((draw >> 3) % 10));
                std::memcpy(record.cells[k].code, code.c_str(), code.size() + 1);
            }
            if (training)
                record.cells[0].assessment = next() % 2 ? kPositive : kNegative;
            Must(file.Write(&record, sizeof record), "writing the set");
            if (i % 1000 == 0)
                earlier = record;
        }
        Must(file.Close(), "writing the set");
    }
}

void BM_CheckSet(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const fs::path dir = BenchFolder("check");
    WriteCheckSet(dir, count);
    const std::string trn = (dir / "run1.trn").string();
    const std::string exp = (dir / "run1.exp").string();
    const std::string dsc = (dir / "run1.dsc").string();
    // Both files read once first, so that every run finds them in the page cache.
    RunChild({"cat", trn, exp}, "/dev/null");

    double bestFloor = std::numeric_limits<double>::infinity();
    double bestCheck = std::numeric_limits<double>::infinity();
    long peak = 0;
    for (auto _ : state) {
        const ChildRun floor =
            RunChild({"sh", "-c", "cat \"$0\" \"$1\" >/dev/null", trn, exp}, "/dev/null");
        bestFloor = std::min(bestFloor, floor.seconds);
        const ChildRun check = RunChild({QUILLET_CHECK_EXECUTABLE, "--json", dsc}, "/dev/null");
        if (check.status != 0 && check.status != 1)
            state.SkipWithError("quillet-check failed");
        bestCheck = std::min(bestCheck, check.seconds);
        peak = std::max(peak, check.peakKilobytes);
    }
    state.counters["floor_ms"] = 1000 * bestFloor;
    state.counters["check_ms"] = 1000 * bestCheck;
    state.counters["ratio"] = bestCheck / bestFloor;
    state.counters["peak_mb"] = static_cast<double>(peak) / 1024.0;
    state.counters["records"] = count;
    fs::remove_all(dir);
}
BENCHMARK(BM_CheckSet)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();

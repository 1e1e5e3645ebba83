// Deleting record 0 of a large experiment file, against the floor of copying the
// same file twice and syncing the second copy to the disk (the deletion copies every
// record out to the scratch file and back, and the new file is on the disk before it
// takes the old one's place). And undoing Delete All Lines of a large file, against
// the floor of copying the file once.
#include "BenchSet.h"

#include "history/History.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <vector>

namespace {

using namespace quillet;
using namespace quillet::bench;
using Clock = std::chrono::steady_clock;

// A plain copy in large blocks: the least any copy of these bytes costs. With sync,
// the copy is on the disk when it returns.
void PlainCopy(const fs::path& from, const fs::path& to, bool sync = false) {
    std::vector<char> block(1 << 20);
    File in;
    File out;
    Must(in.Open(from.string(), OpenMode::Read), "the plain copy's read");
    Must(out.Open(to.string(), OpenMode::WriteTruncate), "the plain copy's write");
    for (std::size_t got; (got = in.Read(block.data(), block.size())) > 0;)
        Must(out.Write(block.data(), got), "the plain copy's write");
    if (sync)
        Must(out.Sync(), "the plain copy's sync");
    Must(out.Close(), "the plain copy's write");
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_DeleteFirstRecord(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const fs::path dir = BenchFolder("delete");
    const fs::path set = dir / "run1.exp";
    const fs::path scratch = dir / kScratchFileName;
    // The fastest of several runs of each: the least disturbed by other work. Wall
    // time, so that any wait for the disk counts.
    double bestFloor = std::numeric_limits<double>::infinity();
    double bestDelete = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        state.PauseTiming();
        WriteSet(dir, count);
        state.ResumeTiming();

        auto start = Clock::now();
        PlainCopy(set, dir / "copy1");
        PlainCopy(dir / "copy1", dir / "copy2", true);
        bestFloor = std::min(bestFloor, Seconds(Clock::now() - start));

        ExperimentRecord buffer{};
        start = Clock::now();
        const DeleteResult result =
            DeleteExperimentRecord(NoHistory(), set.string(), 0, scratch.string(), buffer);
        bestDelete = std::min(bestDelete, Seconds(Clock::now() - start));
        if (!result.Done())
            state.SkipWithError("the deletion failed");
    }
    state.counters["floor_ms"] = 1000 * bestFloor;
    state.counters["delete_ms"] = 1000 * bestDelete;
    state.counters["ratio"] = bestDelete / bestFloor;
    fs::remove_all(dir);
}
BENCHMARK(BM_DeleteFirstRecord)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_UndoDeleteAll(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const fs::path dir = BenchFolder("undo");
    const fs::path set = dir / "run1.exp";
    double bestFloor = std::numeric_limits<double>::infinity();
    double bestUndo = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        WriteSet(dir, count);
        {
            // As the program leaves its files: on the disk.
            File file;
            Must(file.Open(set.string(), OpenMode::ReadWrite), "opening the set");
            Must(file.Sync(), "syncing the set");
        }
        const auto size = fs::file_size(set);
        // The floor: copying the records once, as a backup holds them.
        auto start = Clock::now();
        PlainCopy(set, dir / "copy1");
        bestFloor = std::min(bestFloor, Seconds(Clock::now() - start));

        History history;
        StepRecorder step(history, "Delete All Lines");
        if (EmptyExperimentFile(step, set.string()) != IoStatus::Ok || !step.Commit() ||
            !history.CanUndo()) {
            state.SkipWithError("Delete All Lines failed or cannot be undone");
            break;
        }

        start = Clock::now();
        const History::Outcome outcome = history.Undo();
        bestUndo = std::min(bestUndo, Seconds(Clock::now() - start));
        if (outcome.kind != History::Outcome::Kind::Done || fs::file_size(set) != size) {
            state.SkipWithError("the undo did not give the records back");
            break;
        }
    }
    state.counters["floor_ms"] = 1000 * bestFloor;
    state.counters["undo_ms"] = 1000 * bestUndo;
    state.counters["ratio"] = bestUndo / bestFloor;
    fs::remove_all(dir);
}
BENCHMARK(BM_UndoDeleteAll)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();

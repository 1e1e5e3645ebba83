// quillet-import against quillet-export of the same set in the same run: a training
// set of 1,000,000 descriptions of 20 parameters (ten Yes/No, ten ranges) is exported
// as CSV, and the table imported into an empty set of the same description file,
// which must then hold the same bytes. Both programs run as processes of their own;
// each is measured by its processor time (user and system, so the kernel's reading
// and writing counts), which other work on a shared machine disturbs least. The
// peak memory of imports of 100,000 and of 1,000,000 rows shows that it does not grow
// with the rows.
#include "BenchSet.h"
#include "support/RecordFiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace quillet;
using namespace quillet::bench;
using test::StoredParameter;

constexpr int kFlags = 10;
constexpr int kRanges = 10;

// The description file: slots 0 to 9 Yes/No, 10 to 19 ranges of 20 to 29 subranges.
void WriteDescription(const fs::path& dsc) {
    File file;
    Must(file.Open(dsc.string(), OpenMode::WriteTruncate), "making the description file");
    for (int k = 0; k < kParameterSlots; ++k) {
        const ParameterRecord record =
            k < kFlags
                ? StoredParameter(k, ("Flag " + std::to_string(k)).c_str(), 1, UNSET, UNSET, UNSET)
            : k < kFlags + kRanges ? StoredParameter(k, ("Measure " + std::to_string(k)).c_str(),
                                                     UNSET, 10 + k, -50.0, 150.0)
                                   : FreeSlot(k);
        Must(file.Write(&record, sizeof record), "writing the description file");
    }
    Must(file.Close(), "writing the description file");
}

// A training set of count descriptions, every parameter with a value, varied.
void WriteTrainingSet(const fs::path& trn, int count) {
    std::vector<ExperimentRecord> block(1024);
    File file;
    Must(file.Open(trn.string(), OpenMode::WriteTruncate), "making the set");
    unsigned state = 12345;
    for (int done = 0; done < count;) {
        const int n = std::min<int>(static_cast<int>(block.size()), count - done);
        for (int r = 0; r < n; ++r) {
            ExperimentRecord& record = block[static_cast<std::size_t>(r)];
            ResetExperimentRecord(record);
            for (int k = 0; k < kFlags + kRanges; ++k) {
                state = state * 1103515245u + 12345u;
                const int values = k < kFlags ? 2 : 10 + k;
                const std::string code = ValueCode(k, static_cast<int>((state >> 16) % values));
                std::memcpy(record.cells[k].code, code.c_str(), 4);
            }
            record.cells[0].assessment = (done + r) % 3 == 0 ? kNegative : kPositive;
        }
        Must(file.Write(block.data(), static_cast<std::size_t>(n) * sizeof(ExperimentRecord)),
             "writing the set");
        done += n;
    }
    Must(file.Close(), "writing the set");
}

bool SameBytes(const fs::path& a, const fs::path& b) {
    if (fs::file_size(a) != fs::file_size(b))
        return false;
    std::vector<char> x(1 << 20);
    std::vector<char> y(1 << 20);
    File fa;
    File fb;
    if (!fa.Open(a.string(), OpenMode::Read) || !fb.Open(b.string(), OpenMode::Read))
        return false;
    for (;;) {
        const std::size_t got = fa.Read(x.data(), x.size());
        if (fb.Read(y.data(), y.size()) != got || std::memcmp(x.data(), y.data(), got) != 0)
            return false;
        if (got == 0)
            return true;
    }
}

// Exports the set of count records and imports it again, runs times; the fastest of
// each.
struct Pair {
    ChildRun exported;
    ChildRun imported;
    bool same = false;
};

Pair ExportAndImport(const fs::path& dir, int count, int runs) {
    WriteDescription(dir / "set.dsc");
    WriteTrainingSet(dir / "set.trn", count);
    Pair best;
    best.exported.seconds = best.imported.seconds = std::numeric_limits<double>::infinity();
    best.exported.wall = best.imported.wall = std::numeric_limits<double>::infinity();
    for (int i = 0; i < runs; ++i) {
        const ChildRun exported = RunChild(
            {QUILLET_EXPORT_EXECUTABLE, (dir / "set.dsc").string(), (dir / "set.trn").string()},
            (dir / "set.csv").string());
        fs::copy_file(dir / "set.dsc", dir / "into.dsc", fs::copy_options::overwrite_existing);
        fs::remove(dir / "into.trn");
        const ChildRun imported = RunChild(
            {QUILLET_IMPORT_EXECUTABLE, (dir / "into.dsc").string(), (dir / "set.csv").string()},
            "/dev/null");
        if (exported.status != 0 || imported.status != 0)
            return {};
        best.exported.status = best.imported.status = 0;
        best.exported.seconds = std::min(best.exported.seconds, exported.seconds);
        best.exported.wall = std::min(best.exported.wall, exported.wall);
        best.imported.seconds = std::min(best.imported.seconds, imported.seconds);
        best.imported.wall = std::min(best.imported.wall, imported.wall);
        best.imported.peakKilobytes = std::max(best.imported.peakKilobytes, imported.peakKilobytes);
    }
    best.same = SameBytes(dir / "set.trn", dir / "into.trn");
    return best;
}

void BM_ImportAgainstExport(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const fs::path dir = BenchFolder("import");
    // The set, its table and the imported copy: 2.7 GB at 1,000,000 records.
    const std::uintmax_t needed = static_cast<std::uintmax_t>(count) * 3000;
    if (fs::space(dir).available < needed + (1u << 30)) {
        fs::remove_all(dir);
        state.SkipWithError("not enough free disk space for the set, its table and the copy");
        return;
    }
    Pair pair;
    for (auto _ : state)
        pair = ExportAndImport(dir, count, 3);
    fs::remove_all(dir);
    if (pair.exported.status != 0 || pair.imported.status != 0) {
        state.SkipWithError("quillet-export or quillet-import failed");
        return;
    }
    if (!pair.same) {
        state.SkipWithError("the imported set differs from the exported one");
        return;
    }
    state.counters["records"] = count;
    state.counters["export_cpu_s"] = pair.exported.seconds;
    state.counters["import_cpu_s"] = pair.imported.seconds;
    state.counters["export_wall_s"] = pair.exported.wall;
    state.counters["import_wall_s"] = pair.imported.wall;
    state.counters["import_peak_kb"] = static_cast<double>(pair.imported.peakKilobytes);
    state.counters["ratio"] = pair.imported.seconds / pair.exported.seconds;
}
BENCHMARK(BM_ImportAgainstExport)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();

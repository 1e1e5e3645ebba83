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
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

using namespace quillet;
using namespace quillet::bench;
using test::StoredParameter;
using Clock = std::chrono::steady_clock;

constexpr int kFlags = 10;
constexpr int kRanges = 10;

struct Run {
    bool ok = false;
    double cpu = 0;  // seconds of user and system time
    double wall = 0; // seconds
    long peakKb = 0; // the peak resident size
};

double Seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
}

// Runs program with args, its standard output into outPath, and measures it.
Run Spawn(const std::vector<std::string>& args, const std::string& outPath) {
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    Run run;
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (::wait4(pid, &status, 0, &usage) == pid) {
            run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            run.cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
            run.peakKb = usage.ru_maxrss;
        }
    }
    run.wall = std::chrono::duration<double>(Clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// The description file: slots 0 to 9 Yes/No, 10 to 19 ranges of 20 to 29 subranges.
void WriteDescription(const fs::path& dsc) {
    File file;
    file.Open(dsc.string(), OpenMode::WriteTruncate);
    for (int k = 0; k < kParameterSlots; ++k) {
        const ParameterRecord record =
            k < kFlags
                ? StoredParameter(k, ("Flag " + std::to_string(k)).c_str(), 1, UNSET, UNSET, UNSET)
            : k < kFlags + kRanges ? StoredParameter(k, ("Measure " + std::to_string(k)).c_str(),
                                                     UNSET, 10 + k, -50.0, 150.0)
                                   : FreeSlot(k);
        file.Write(&record, sizeof record);
    }
    file.Close();
}

// A training set of count descriptions, every parameter with a value, varied.
void WriteTrainingSet(const fs::path& trn, int count) {
    std::vector<ExperimentRecord> block(1024);
    File file;
    file.Open(trn.string(), OpenMode::WriteTruncate);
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
        file.Write(block.data(), static_cast<std::size_t>(n) * sizeof(ExperimentRecord));
        done += n;
    }
    file.Close();
}

bool SameBytes(const fs::path& a, const fs::path& b) {
    if (fs::file_size(a) != fs::file_size(b))
        return false;
    std::vector<char> x(1 << 20);
    std::vector<char> y(1 << 20);
    File fa;
    File fb;
    fa.Open(a.string(), OpenMode::Read);
    fb.Open(b.string(), OpenMode::Read);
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
    Run exported;
    Run imported;
    bool same = false;
};

Pair ExportAndImport(const fs::path& dir, int count, int runs) {
    WriteDescription(dir / "set.dsc");
    WriteTrainingSet(dir / "set.trn", count);
    Pair best;
    best.exported.cpu = best.imported.cpu = std::numeric_limits<double>::infinity();
    best.exported.wall = best.imported.wall = std::numeric_limits<double>::infinity();
    for (int i = 0; i < runs; ++i) {
        const Run exported = Spawn(
            {QUILLET_EXPORT_EXECUTABLE, (dir / "set.dsc").string(), (dir / "set.trn").string()},
            (dir / "set.csv").string());
        fs::copy_file(dir / "set.dsc", dir / "into.dsc", fs::copy_options::overwrite_existing);
        fs::remove(dir / "into.trn");
        const Run imported = Spawn(
            {QUILLET_IMPORT_EXECUTABLE, (dir / "into.dsc").string(), (dir / "set.csv").string()},
            "/dev/null");
        if (!exported.ok || !imported.ok)
            return {};
        best.exported.ok = best.imported.ok = true;
        best.exported.cpu = std::min(best.exported.cpu, exported.cpu);
        best.exported.wall = std::min(best.exported.wall, exported.wall);
        best.imported.cpu = std::min(best.imported.cpu, imported.cpu);
        best.imported.wall = std::min(best.imported.wall, imported.wall);
        best.imported.peakKb = std::max(best.imported.peakKb, imported.peakKb);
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
    if (!pair.exported.ok || !pair.imported.ok) {
        state.SkipWithError("quillet-export or quillet-import failed");
        return;
    }
    if (!pair.same) {
        state.SkipWithError("the imported set differs from the exported one");
        return;
    }
    state.counters["records"] = count;
    state.counters["export_cpu_s"] = pair.exported.cpu;
    state.counters["import_cpu_s"] = pair.imported.cpu;
    state.counters["export_wall_s"] = pair.exported.wall;
    state.counters["import_wall_s"] = pair.imported.wall;
    state.counters["import_peak_kb"] = static_cast<double>(pair.imported.peakKb);
    state.counters["ratio"] = pair.imported.cpu / pair.exported.cpu;
}
BENCHMARK(BM_ImportAgainstExport)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();

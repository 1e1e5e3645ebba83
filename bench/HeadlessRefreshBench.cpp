// Refreshing the main form over a recognition set of 1,000, 10,000 and 100,000 stored
// descriptions (20 codes each) on the headless platform, against the floor of reading
// the same file whole and writing the same listing text with a plain loop. A refresh
// that builds its listing in linear time and shows it with one update stays within a
// small factor of the floor, and its time per record does not grow with the file.

#include "BenchSet.h"

#include "app/AppState.h"
#include "forms/VormexDlg.h"
#include "platform/headless/HeadlessPlatform.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <limits>

namespace {

using namespace quillet;
using namespace quillet::bench;

void BM_Refresh(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const fs::path dir = BenchFolder("refresh");
    WriteSet(dir, count);

    HeadlessPlatform platform;
    AppState appState;
    VormexDlg form(platform, appState);
    InitialiseAppState(appState);
    platform.SetMainWindow(form);
    platform.Open(form);
    platform.QueueFileChoice((dir / "run1.dsc").string());
    platform.Command(ids::kOpenDescription);
    platform.Click(ids::kRecognition);

    // The same work on both sides: the listing the form shows is the floor's text.
    const std::string expected = FloorListing(dir / "run1.exp");
    if (ShownText(platform.Control(form, ids::kListing)) != expected)
        state.SkipWithError("the refresh lists something else than the floor");

    double bestRefresh = std::numeric_limits<double>::infinity();
    double bestFloor = std::numeric_limits<double>::infinity();
    std::string bytes;
    for (auto _ : state) {
        double start = CpuSeconds();
        form.RefreshForm();
        bestRefresh = std::min(bestRefresh, CpuSeconds() - start);

        start = CpuSeconds();
        benchmark::DoNotOptimize(FloorListing(dir / "run1.exp", bytes));
        bestFloor = std::min(bestFloor, CpuSeconds() - start);
    }
    platform.Close(form);
    fs::remove_all(dir);

    // The fastest of several runs of each, in processor time: the least disturbed.
    state.counters["records"] = count;
    state.counters["refresh_ms"] = 1000 * bestRefresh;
    state.counters["floor_ms"] = 1000 * bestFloor;
    state.counters["ratio"] = bestRefresh / bestFloor;
    state.counters["us_per_record"] = 1e6 * bestRefresh / count;
}
BENCHMARK(BM_Refresh)->Arg(1000)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refresh)->Arg(10000)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refresh)->Arg(100000)->Iterations(8)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

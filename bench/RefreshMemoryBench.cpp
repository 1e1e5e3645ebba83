// Peak memory of listing a recognition set of 100,000 stored descriptions (Recognition
// switched on after Open), against the bound of twice the file's size plus the listing's text.
// Measured in a child process of its own: the growth of its peak resident size over its resident
// size just before the command.

#include "BenchSet.h"

#include "app/AppState.h"
#include "forms/VormexDlg.h"
#include "platform/headless/HeadlessPlatform.h"

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace {

using namespace quillet;
using namespace quillet::bench;

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
long StatusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string name;
    long kilobytes = 0;
    std::string unit;
    while (status >> name) {
        if (name == field + ":") {
            status >> kilobytes >> unit;
            return kilobytes * 1024;
        }
        status.ignore(1 << 16, '\n');
    }
    return -1;
}

// In the child: opens the set, switches Recognition on (the refresh lists every record)
// and reports how much the peak resident size grew over the resident size before.
long RefreshGrowth(const fs::path& dir) {
    HeadlessPlatform platform;
    AppState appState;
    VormexDlg form(platform, appState);
    InitialiseAppState(appState);
    platform.SetMainWindow(form);
    platform.Open(form);
    platform.QueueFileChoice((dir / "run1.dsc").string());
    platform.Command(ids::kOpenDescription);

    // Start from a fresh peak so that the mark is set by the command alone.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = StatusBytes("VmRSS");
    platform.Click(ids::kRecognition);
    const long peak = StatusBytes("VmHWM");
    platform.Close(form);
    return before < 0 || peak < 0 ? -1 : peak - before;
}

void BM_RefreshPeakMemory(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const fs::path dir = BenchFolder("memory");
    WriteSet(dir, count);
    const double fileBytes = static_cast<double>(fs::file_size(dir / "run1.exp"));
    const double listingBytes = static_cast<double>(FloorListing(dir / "run1.exp").size());

    long growth = -1;
    for (auto _ : state) {
        int channel[2];
        if (::pipe(channel) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(channel[0]);
            const long measured = RefreshGrowth(dir);
            const bool sent = ::write(channel[1], &measured, sizeof measured) == sizeof measured;
            ::_exit(sent ? 0 : 1);
        }
        ::close(channel[1]);
        long measured = -1;
        if (::read(channel[0], &measured, sizeof measured) != sizeof measured)
            measured = -1;
        ::close(channel[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        growth = measured;
    }
    fs::remove_all(dir);
    if (growth < 0) {
        state.SkipWithError("the child could not measure its memory");
        return;
    }
    const double bound = 2 * fileBytes + listingBytes;
    state.counters["records"] = count;
    state.counters["peak_MB"] = static_cast<double>(growth) / 1e6;
    state.counters["bound_MB"] = bound / 1e6;
    state.counters["ratio"] = static_cast<double>(growth) / bound;
}
BENCHMARK(BM_RefreshPeakMemory)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

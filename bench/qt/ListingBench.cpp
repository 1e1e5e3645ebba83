// The main window with a large recognition set listed, against the headless platform
// on the same set in the same run: how long the window takes to be responsive again
// after Recognition, after Select Line near the end and after Complete, and the
// peak memory of the program. Each platform runs in a child process of its own, so
// that each peak is its own and neither run warms the other's memory.
//
// Counters: refresh_ratio, select_line_ms, complete_ratio and memory_ratio (window
// against headless), with the absolute figures beside them.

#include "../BenchSet.h"
#include "app/AppState.h"
#include "forms/VormexDlg.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/qt/DialogWindow.h"
#include "platform/qt/ListingView.h"
#include "platform/qt/QtPlatform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>

namespace {

using namespace quillet;
using namespace quillet::bench;
using Clock = std::chrono::steady_clock;

// What one child measures, in seconds and bytes.
struct Figures {
    double refresh = -1;    // Recognition switched on: every record listed and shown
    double selectLine = -1; // Select Line on the last record but one
    double complete = -1;   // Complete of the opened record: stored back, listed again
    double peak = -1;       // peak resident size of the process
    int lines = 0;          // lines the listing shows after the refresh
};

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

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

// The start of the line of the last record but one: far down the listing, and a line
// that Select Line opens however many records there are (the last of a million has
// the index that stands for no line).
int NextToLastLine(const std::string& text) {
    const std::size_t last = text.rfind("\r\n", text.size() - 3);
    return static_cast<int>(text.rfind("\r\n", last - 1) + 2);
}

// Runs measure in a child process and returns what it sent back.
Figures InChild(const std::function<Figures()>& measure) {
    int channel[2];
    if (::pipe(channel) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const Figures figures = measure();
        const bool sent = ::write(channel[1], &figures, sizeof figures) == sizeof figures;
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    Figures figures;
    if (::read(channel[0], &figures, sizeof figures) != sizeof figures)
        figures = {};
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return figures;
}

// The headless driver: the same form and commands without a window.
Figures Headless(const fs::path& dir) {
    HeadlessPlatform platform;
    AppState state;
    VormexDlg form(platform, state);
    InitialiseAppState(state);
    platform.SetMainWindow(form);
    platform.Open(form);
    platform.QueueFileChoice((dir / "run1.dsc").string());
    platform.Command(ids::kOpenDescription);

    Figures figures;
    auto start = Clock::now();
    platform.Click(ids::kRecognition);
    figures.refresh = Since(start);
    const std::string text = ShownText(platform.Control(form, ids::kListing));
    figures.lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;

    platform.Focus(ids::kListing);
    platform.Caret(ids::kListing, NextToLastLine(text));
    start = Clock::now();
    platform.Click(ids::kSelectLine);
    figures.selectLine = Since(start);
    if (state.selectedLine != figures.lines - 3)
        figures.selectLine = -1;

    start = Clock::now();
    platform.Click(ids::kComplete);
    figures.complete = Since(start);
    figures.peak = static_cast<double>(StatusBytes("VmHWM"));
    platform.Close(form);
    return figures;
}

// The real window, offscreen. Each figure runs from the user's click until the window
// has repainted and takes input again.
Figures Window(const fs::path& dir) {
    int argc = 1;
    char name[] = "ListingBench";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    QtPlatform platform;
    AppState state;
    InitialiseAppState(state);
    VormexDlg form(platform, state);
    platform.SetMainWindow(form);

    Figures figures;
    QTimer::singleShot(0, [&] {
        DialogWindow* window = platform.WindowOf(form);
        auto* listing = window->findChild<ListingView*>("ctl1033");
        auto button = [&](int id) {
            return window->findChild<QAbstractButton*>(QStringLiteral("ctl%1").arg(id));
        };
        auto responsive = [&] {
            QCoreApplication::processEvents();
            window->repaint();
            QCoreApplication::processEvents();
        };
        platform.SetNextFileName(QString::fromStdString((dir / "run1.dsc").string()));
        window->Deliver(ids::kOpenDescription, Notification::Command);
        responsive();

        auto start = Clock::now();
        button(ids::kRecognition)->click();
        responsive();
        figures.refresh = Since(start);
        figures.lines = listing->LineCount();

        // As a click into the line: the caret there, the listing focused.
        const int caret = NextToLastLine(listing->SourceText());
        listing->SetSelection(caret, caret);
        state.listingFocused = 1;
        start = Clock::now();
        button(ids::kSelectLine)->click();
        responsive();
        figures.selectLine = Since(start);
        if (state.selectedLine != figures.lines - 3)
            figures.selectLine = -1;

        start = Clock::now();
        button(ids::kComplete)->click();
        responsive();
        figures.complete = Since(start);
        figures.peak = static_cast<double>(StatusBytes("VmHWM"));
        form.EndDialog(kIdOk);
    });
    platform.RunModal(form);
    return figures;
}

void BM_ListingInWindow(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const fs::path dir = BenchFolder("listing");
    WriteSet(dir, count);
    Figures headless;
    Figures window;
    for (auto _ : state) {
        headless = InChild([&] { return Headless(dir); });
        window = InChild([&] { return Window(dir); });
    }
    fs::remove_all(dir);
    if (headless.refresh < 0 || window.refresh < 0 || headless.selectLine < 0 ||
        window.selectLine < 0) {
        state.SkipWithError("a child could not measure");
        return;
    }
    if (headless.lines != count + 1 || window.lines != count + 1) {
        const std::string what =
            "a listing does not show every record: " + std::to_string(headless.lines) + " and " +
            std::to_string(window.lines) + " lines";
        state.SkipWithError(what.c_str());
        return;
    }
    state.counters["records"] = count;
    state.counters["headless_refresh_ms"] = 1000 * headless.refresh;
    state.counters["window_refresh_ms"] = 1000 * window.refresh;
    state.counters["refresh_ratio"] = window.refresh / headless.refresh;
    state.counters["headless_select_line_ms"] = 1000 * headless.selectLine;
    state.counters["select_line_ms"] = 1000 * window.selectLine;
    state.counters["headless_complete_ms"] = 1000 * headless.complete;
    state.counters["window_complete_ms"] = 1000 * window.complete;
    state.counters["complete_ratio"] = window.complete / headless.complete;
    state.counters["headless_peak_MB"] = headless.peak / 1e6;
    state.counters["window_peak_MB"] = window.peak / 1e6;
    state.counters["memory_ratio"] = window.peak / headless.peak;
}
BENCHMARK(BM_ListingInWindow)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

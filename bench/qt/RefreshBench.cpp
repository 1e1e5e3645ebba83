// Refreshing the main window with a listing of 10,000 stored descriptions on the Qt
// platform, against two floors measured in the same run: reading the same records and
// building the same text (ratio), and that plus showing the text once in a plain text
// edit of its own (ratio_shown). The refresh shows the listing with one update of the
// edit box, so ratio_shown stays near 1 however many records there are.
#include "../BenchSet.h"
#include "app/AppState.h"
#include "forms/VormexDlg.h"
#include "platform/qt/DialogWindow.h"
#include "platform/qt/ListingView.h"
#include "platform/qt/QtPlatform.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

using namespace quillet;
using namespace quillet::bench;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_RefreshListing(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const fs::path dir = BenchFolder("qt-refresh");
    const fs::path dsc = dir / "run1.dsc";
    const fs::path exp = dir / "run1.exp";
    WriteSet(dir, count);

    QtPlatform platform;
    AppState appState;
    InitialiseAppState(appState);
    VormexDlg form(platform, appState);
    platform.SetMainWindow(form);

    double floorTotal = 0;
    double shownTotal = 0;
    double refreshTotal = 0;
    QPlainTextEdit alone;
    alone.setReadOnly(true);
    alone.setUndoRedoEnabled(false);
    alone.setLineWrapMode(QPlainTextEdit::NoWrap);
    QTimer::singleShot(0, [&] {
        DialogWindow* window = platform.WindowOf(form);
        appState.dscPath = dsc.string();
        appState.expPath = exp.string();
        appState.currentPath = exp.string();
        auto* listing = window->findChild<ListingView*>(ControlObjectName(ids::kListing));
        for (auto _ : state) {
            auto start = Clock::now();
            const std::string text = FloorListing(exp);
            benchmark::DoNotOptimize(text.data());
            floorTotal += Seconds(Clock::now() - start);
            alone.setPlainText(QString::fromStdString(text));
            shownTotal += Seconds(Clock::now() - start);

            // As a command's handler does: the window shows the listing once it returns.
            start = Clock::now();
            window->Invoke([&] { form.RefreshForm(); });
            refreshTotal += Seconds(Clock::now() - start);

            if (listing->LineCount() != count + 1)
                state.SkipWithError("the listing does not show every record");
        }
        form.EndDialog(kIdCancel);
    });
    platform.RunModal(form);

    const auto iterations = static_cast<double>(state.iterations());
    state.counters["floor_ms"] = 1000 * floorTotal / iterations;
    state.counters["refresh_ms"] = 1000 * refreshTotal / iterations;
    state.counters["shown_ms"] = 1000 * shownTotal / iterations;
    state.counters["ratio"] = refreshTotal / floorTotal;
    state.counters["ratio_shown"] = refreshTotal / shownTotal;
    fs::remove_all(dir);
}
BENCHMARK(BM_RefreshListing)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

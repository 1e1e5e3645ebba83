// The main window over recognition sets of 1,000, 1,000,000 and 10,000,000 records,
// against the same window over 1,000 records in the same run: a command costs what the
// screen shows, not what the file holds. Each size runs in a child process of its own,
// so that each peak is its own and no run warms another's memory. The largest set
// (12 GB) is left out, with a message, when the disk has no room for it.
//
// Each figure runs from the user's click (or key) until the window has repainted and
// takes input again: Recognition switched on; Complete of a new description; Select
// Line on the last record but one; the caret put on the middle line as Go to Line puts
// it; Ctrl+End; Page Down; Complete with the Set Summary open. Then the peak resident
// size after Recognition, five Completes, Select Line and Undo; and, headless, Open and
// Recognition as quillet-drive runs them.

#include "../BenchSet.h"
#include "app/AppState.h"
#include "forms/VormexDlg.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/qt/DialogWindow.h"
#include "platform/qt/ListingView.h"
#include "platform/qt/QtPlatform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <vector>

namespace {

using namespace quillet;
using namespace quillet::bench;
using Clock = std::chrono::steady_clock;

// What one child measures, in seconds and bytes.
struct Figures {
    double recognition = -1; // Recognition switched on: the listing shown, responsive
    double complete = -1;    // Complete of a new description
    double selectLine = -1;  // Select Line on the last record but one
    double goToLine = -1;    // the caret put on the middle line
    double toEnd = -1;       // Ctrl+End
    double pageDown = -1;    // Page Down
    double summary = -1;     // Complete with the Set Summary open
    double peak = -1;        // peak resident size after five Completes, Select Line, Undo
    double headless = -1;    // headless Open and Recognition
    int lines = 0;           // lines the listing shows after Recognition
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

// run1.dsc with 20 range parameters of ten subranges, whose values the records' codes
// name, and run1.exp with count records, each one a description of its own as
// in a set of real experiments: the first seven parameters take the digits of the
// record's number, the others one value each.
void WriteScaleSet(const fs::path& dir, int count) {
    Must(CreateEmptyDescriptionFile(NoHistory(), (dir / "run1.dsc").string()),
         "making the description file");
    std::array<std::string, kCodesPerRecord * 10> codes;
    for (int k = 0; k < kCodesPerRecord; ++k)
        for (int v = 0; v < 10; ++v)
            codes[static_cast<std::size_t>(10 * k + v)] = ValueCode(k, v);
    constexpr int kBlock = 1024;
    std::vector<ExperimentRecord> block(kBlock);
    File set;
    Must(set.Open((dir / "run1.exp").string(), OpenMode::WriteTruncate), "making the set");
    for (int first = 0; first < count; first += kBlock) {
        const int n = std::min(kBlock, count - first);
        for (int r = 0; r < n; ++r) {
            ExperimentRecord& record = block[static_cast<std::size_t>(r)];
            ResetExperimentRecord(record);
            int digits = first + r;
            for (int k = 0; k < kCodesPerRecord; ++k) {
                const int v = k < 7 ? digits % 10 : k % 10;
                digits /= k < 7 ? 10 : 1;
                const std::string& code = codes[static_cast<std::size_t>(10 * k + v)];
                std::memcpy(record.cells[k].code, code.c_str(), code.size() + 1);
            }
        }
        Must(set.Write(block.data(), static_cast<std::size_t>(n) * sizeof(ExperimentRecord)),
             "writing the set");
    }
    // On the disk before the window opens, as a set stored earlier is: the first
    // Complete, which syncs the file, then does not wait for the set's own writing.
    Must(set.Sync() && set.Close(), "storing the set");
    File file;
    Must(file.Open((dir / "run1.dsc").string(), OpenMode::ReadWrite),
         "opening the description file");
    for (int k = 0; k < kCodesPerRecord; ++k) {
        ParameterRecord record = FreeSlot(k);
        const std::string name = "P" + std::to_string(k);
        std::memset(record.name, ' ', kMaxNameLength);
        std::memcpy(record.name, name.c_str(), name.size() + 1);
        record.subrangeCount = 10;
        record.lowBoundary = 0;
        record.upperBoundary = 10;
        Must(file.Seek(static_cast<std::int64_t>(k) * static_cast<std::int64_t>(sizeof record)) &&
                 file.Write(&record, sizeof record),
             "writing the description file");
    }
    Must(file.Sync() && file.Close(), "storing the description file");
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

// quillet-drive's road: Open, then Recognition, headless.
double HeadlessRefresh(const fs::path& dir) {
    HeadlessPlatform platform;
    AppState state;
    VormexDlg form(platform, state);
    InitialiseAppState(state);
    platform.SetMainWindow(form);
    platform.Open(form);
    const auto start = Clock::now();
    platform.QueueFileChoice((dir / "run1.dsc").string());
    platform.Command(ids::kOpenDescription);
    platform.Click(ids::kRecognition);
    const double seconds = Since(start);
    const bool listed = platform.Control(form, ids::kListing).lines->Count() > 1;
    platform.Close(form);
    return listed ? seconds : -1;
}

// The real window, offscreen.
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
        auto* listing = window->findChild<ListingView*>(ControlObjectName(ids::kListing));
        auto button = [&](int id) {
            return window->findChild<QAbstractButton*>(ControlObjectName(id));
        };
        auto list = [&](int id) { return window->findChild<QListWidget*>(ControlObjectName(id)); };
        auto responsive = [&] {
            QCoreApplication::processEvents();
            window->repaint();
            QCoreApplication::processEvents();
        };
        auto timed = [&](const std::function<void()>& act) {
            const auto start = Clock::now();
            act();
            responsive();
            return Since(start);
        };
        auto key = [&](Qt::Key which, Qt::KeyboardModifiers modifiers) {
            QKeyEvent press(QEvent::KeyPress, which, modifiers);
            QApplication::sendEvent(listing, &press);
        };
        // A new description: the first value of the first parameter, then Complete.
        auto complete = [&] {
            list(ids::kNameList)->setCurrentRow(0);
            responsive();
            list(ids::kValueList)->setCurrentRow(1);
            responsive();
            button(ids::kValueSelected)->click();
            responsive();
            return timed([&] { button(ids::kComplete)->click(); });
        };
        platform.SetNextFileName(QString::fromStdString((dir / "run1.dsc").string()));
        window->Deliver(ids::kOpenDescription, Notification::Command);
        responsive();

        // Each figure is the fastest of a few runs, so that other work on the machine
        // disturbs it least.
        constexpr int kRuns = 5;
        auto fastest = [&](const std::function<void()>& before, const std::function<void()>& act) {
            double best = -1;
            for (int run = 0; run < kRuns; ++run) {
                before();
                responsive();
                const double seconds = timed(act);
                best = best < 0 ? seconds : std::min(best, seconds);
            }
            return best;
        };
        auto recognition = [&] { button(ids::kRecognition)->click(); };
        // Switched off and on again: listed anew each time.
        figures.recognition = timed(recognition);
        for (int run = 1; run < kRuns; ++run) {
            recognition();
            responsive();
            figures.recognition = std::min(figures.recognition, timed(recognition));
        }
        figures.lines = listing->LineCount();
        figures.complete = complete();
        for (int i = 1; i < 5; ++i)
            figures.complete = std::min(figures.complete, complete());

        // As a click into the line: the caret there, the listing focused.
        const int expected = listing->LineCount() - 3;
        figures.selectLine = fastest(
            [&] {
                listing->SetCaretPlace({expected, 0});
                state.listingFocused = 1;
            },
            [&] { button(ids::kSelectLine)->click(); });
        if (state.selectedLine != expected)
            figures.selectLine = -1;
        window->Deliver(ids::kUndo, Notification::Command);
        responsive();
        figures.peak = static_cast<double>(StatusBytes("VmHWM"));

        listing->setFocus();
        auto home = [&] { key(Qt::Key_Home, Qt::ControlModifier); };
        figures.goToLine = fastest(home, [&] {
            listing->SetCaretPlace({listing->LineCount() / 2, 0});
        });
        figures.toEnd = fastest(home, [&] { key(Qt::Key_End, Qt::ControlModifier); });
        figures.pageDown = fastest(home, [&] { key(Qt::Key_PageDown, Qt::NoModifier); });

        // The summary opened and counted (aside) before the Complete that it adds.
        window->Deliver(ids::kSetSummary, Notification::Command);
        responsive();
        const auto opened = Clock::now();
        auto* counts =
            platform.Summary() ? platform.Summary()->findChild<QLabel*>("summaryCounts") : nullptr;
        auto counted = [&] {
            while (counts != nullptr && counts->text().contains("up to date") &&
                   Since(opened) < 120)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            return counts != nullptr && !counts->text().contains("up to date");
        };
        if (counted()) {
            figures.summary = complete();
            for (int i = 1; i < 3; ++i)
                figures.summary = std::min(figures.summary, complete());
        }
        form.EndDialog(kIdOk);
    });
    platform.RunModal(form);
    return figures;
}

void BM_ListingAtScale(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const fs::path dir = BenchFolder("listing");
    std::error_code error;
    const auto room = fs::space(dir, error).available;
    const auto needed = static_cast<std::uintmax_t>(count) * sizeof(ExperimentRecord);
    if (error || room < needed + (std::uintmax_t{1} << 30)) {
        fs::remove_all(dir);
        const std::string what = "left out: " + std::to_string(count) + " records need " +
                                 std::to_string(needed >> 20) + " MB, the disk has " +
                                 std::to_string(room >> 20) + " MB free";
        std::fprintf(stderr, "%s\n", what.c_str());
        state.SkipWithError(what.c_str());
        return;
    }
    WriteScaleSet(dir, count);
    Figures figures;
    for (auto _ : state) {
        figures = InChild([&] { return Window(dir); });
        const Figures headless = InChild([&] {
            Figures f;
            f.headless = HeadlessRefresh(dir);
            return f;
        });
        figures.headless = headless.headless;
    }
    fs::remove_all(dir);
    if (figures.recognition < 0 || figures.selectLine < 0 || figures.headless < 0 ||
        figures.summary < 0) {
        state.SkipWithError("a child could not measure");
        return;
    }
    if (figures.lines != count + 1) {
        const std::string what =
            "the listing does not show every record: " + std::to_string(figures.lines) + " lines";
        state.SkipWithError(what.c_str());
        return;
    }
    state.counters["records"] = count;
    state.counters["recognition_ms"] = 1000 * figures.recognition;
    state.counters["complete_ms"] = 1000 * figures.complete;
    state.counters["select_line_ms"] = 1000 * figures.selectLine;
    state.counters["go_to_line_ms"] = 1000 * figures.goToLine;
    state.counters["ctrl_end_ms"] = 1000 * figures.toEnd;
    state.counters["page_down_ms"] = 1000 * figures.pageDown;
    state.counters["summary_complete_ms"] = 1000 * figures.summary;
    state.counters["peak_MB"] = figures.peak / 1e6;
    state.counters["headless_refresh_ms"] = 1000 * figures.headless;
}
BENCHMARK(BM_ListingAtScale)
    ->Arg(1000)
    ->Arg(1000000)
    ->Arg(10000000)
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

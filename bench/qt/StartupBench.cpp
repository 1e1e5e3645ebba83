// Start-up to the first shown main window, offscreen, against a bare Qt program that
// shows one dialog. Each start is a process of its own (this executable started again
// with --start=program or --start=bare), which ends at once when its first window is
// shown; its processor time, user and system, is what counts: loading, the Qt
// platform's start, building the window from its template, initialising it.

#include "app/Vormex.h"
#include "platform/qt/ApplicationIcon.h"
#include "platform/qt/QtPlatform.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Ends the process when the first window is shown: nothing after that moment counts.
class FirstShow : public QObject {
protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Show && object->isWidgetType() &&
            static_cast<QWidget*>(object)->isWindow())
            std::_Exit(0);
        return false;
    }
};

// What the desktop program's main does, up to its first shown window.
int StartProgram(int argc, char** argv) {
    QApplication application(argc, argv);
    FirstShow firstShow;
    application.installEventFilter(&firstShow);
    QApplication::setOrganizationName(QStringLiteral("quillet"));
    QApplication::setApplicationName(QStringLiteral("quillet"));
    QApplication::setWindowIcon(quillet::ApplicationIcon());
    quillet::QtPlatform platform;
    quillet::Vormex program(platform);
    program.InitInstance();
    return 1; // the window was never shown
}

// The least a Qt program pays to show a dialog.
int StartBare(int argc, char** argv) {
    QApplication application(argc, argv);
    FirstShow firstShow;
    application.installEventFilter(&firstShow);
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Bare")));
    layout->addWidget(new QPushButton(QStringLiteral("OK")));
    dialog.exec();
    return 1;
}

std::string g_self;

// Starts this executable with the given mode; returns its processor time in seconds,
// or a negative number when it failed.
double TimedStart(const char* mode) {
    const pid_t child = ::fork();
    if (child == 0) {
        // Qt's notes about the offscreen platform are no part of the result.
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0)
            ::dup2(quiet, STDERR_FILENO);
        ::execl(g_self.c_str(), g_self.c_str(), mode, static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_StartToFirstShownWindow(benchmark::State& state) {
    double bestProgram = std::numeric_limits<double>::infinity();
    double bestBare = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        // Alternating, so that both meet the same conditions of the machine.
        const double program = TimedStart("--start=program");
        const double bare = TimedStart("--start=bare");
        if (program < 0 || bare < 0) {
            state.SkipWithError("a start did not reach its first shown window");
            return;
        }
        bestProgram = std::min(bestProgram, program);
        bestBare = std::min(bestBare, bare);
    }
    state.counters["program_ms"] = 1000 * bestProgram;
    state.counters["bare_ms"] = 1000 * bestBare;
    state.counters["ratio"] = bestProgram / bestBare;
}
BENCHMARK(BM_StartToFirstShownWindow)->Iterations(15)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--start=program") == 0)
        return StartProgram(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "--start=bare") == 0)
        return StartBare(argc, argv);

    // Both starts run offscreen, as the GUI tests do.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    g_self = length > 0 ? std::string(path, static_cast<std::size_t>(length)) : argv[0];

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

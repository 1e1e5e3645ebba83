// The Qt platform meets each interface of the seam as the headless platform does: the
// checks of support/SeamChecks.h, run here on real widgets.

// Before any Qt header, whose "slots" would clash with its names.
#include "support/SeamChecks.h"

#include "GuiDriver.h"

#include "platform/qt/DialogWindow.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/SummaryWindow.h"

#include <QTemporaryDir>

#include <filesystem>

namespace quillet {

// Each private slot is one test case, which QTest finds through the meta-object. It builds its
// dialog, hands one set of checks to Run and passes when the text that comes back is empty.
class SeamChecksTest : public QObject {
    Q_OBJECT

private:
    // One test object serves all the slots, so whatever a slot leaves set in the platform is still
    // there for the next.
    QtPlatform m_platform;
    gui::ThrowawaySettings m_settings;

    // The faults that check finds, run inside a modal run of window.
    QString Run(test::SeamDialog& window, std::function<std::vector<std::string>()> check) {
        gui::Watchdog watchdog;
        // Stands until the timer callback replaces it, so a dialog that closes before its checks
        // start fails the test instead of passing with no faults.
        std::vector<std::string> faults{"the check never ran"};
        window.onInit = [&] {
            // A zero timer fires only once an event loop has control, so the checks start after
            // onInit has returned.
            QTimer::singleShot(0, [&] {
                // The first control takes the focus as the window comes up: that
                // event is the window's, not a change the checks make.
                DialogWindow* shown = m_platform.WindowOf(window);
                if (shown == nullptr || !QTest::qWaitForWindowActive(shown)) {
                    faults = {"the window never became active"};
                } else {
                    QCoreApplication::processEvents();
                    window.userEvents = 0;
                    faults = check();
                }
                // Reached on both branches: a window that never became active must also end its
                // modal run, or RunModal below would keep waiting.
                window.EndDialog(kIdOk);
            });
        };
        m_platform.RunModal(window);
        if (watchdog.Fired())
            faults.push_back("the window did not close in time");
        QStringList lines;
        for (const std::string& fault : faults)
            lines << QString::fromStdString(fault);
        // No faults join to an empty string, which equals the QString() the slots compare with;
        // two faults give two lines in the failure message.
        return lines.join(QLatin1Char('\n'));
    }

    static bool WaitFor(const std::function<bool()>& done) {
        // qWaitFor handles events between polls, so the awaited work can go on; after 5000 ms
        // without success it returns false.
        return QTest::qWaitFor([&] { return done(); }, 5000);
    }

private slots:
    void windowControls() {
        test::SeamDialog window(m_platform);
        QCOMPARE(Run(window, [&] { return test::CheckWindowControls(m_platform, window); }),
                 QString());
    }

    void applicationServices() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // canonical resolves symbolic links and throws if the folder doesn't exist, hence the
        // isValid check first.
        const std::string path = std::filesystem::canonical(folder.path().toStdString()).string();
        const test::ServiceHooks hooks{
            .answerNextQuestion = [this](Answer answer) { m_platform.SetNextAnswer(answer); },
            .chooseNextFile =
                [this](const std::string& file) {
                    m_platform.SetNextFileName(QString::fromStdString(file));
                },
            .waitFor = WaitFor};
        test::SeamDialog window(m_platform);
        QCOMPARE(
            Run(window,
                [&] { return test::CheckApplicationServices(m_platform, window, hooks, path); }),
            QString());
    }

    void summaryView() {
        const test::SummaryHooks hooks{
            .caption =
                [this] {
                    // Without a summary window the caption reads as empty, so this hook may be
                    // called at any time; activate and close need the window to exist.
                    return m_platform.Summary() ? m_platform.Summary()->windowTitle().toStdString()
                                                : std::string();
                },
            .activate =
                [this](int list, int item) {
                    // List 1 is looked up as the child named "summaryList1". An unknown number
                    // gives null, and then nothing is emitted.
                    auto* view = m_platform.Summary()->findChild<SummaryListView*>(
                        QStringLiteral("summaryList%1").arg(list));
                    if (view != nullptr)
                        emit view->LineActivated(item);
                },
            .close = [this] { m_platform.Summary()->close(); },
            .waitFor = WaitFor};
        test::SeamDialog window(m_platform);
        // Only window is run modally; other is just passed to the check as a second dialog.
        test::SeamDialog other(m_platform);
        QCOMPARE(
            Run(window, [&] { return test::CheckSummaryView(m_platform, window, other, hooks); }),
            QString());
    }
};

} // namespace quillet

QTEST_MAIN(quillet::SeamChecksTest)
#include "SeamChecksTest.moc"

// The Set Summary window of the real program: opened with Ctrl+I, drawn with its charts
// and lists (screenshots in the build folder), a click on a conflict's line opens that
// record in the main window, and a change to the set reaches the window at once.

// Before any Qt header, whose "slots" would clash with its names.
#include "support/ReportSet.h"

#include "GuiDriver.h"

#include "platform/qt/QtPlatform.h"
#include "platform/qt/ScreenPlace.h"
#include "platform/qt/SummaryWindow.h"
#include "resources/MainFormIds.h"

#include <QCheckBox>
#include <QLabel>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

namespace quillet {

using namespace std::chrono_literals;
using gui::Click;
using gui::ClickRow;
using gui::Find;
using gui::Rows;

class SetSummaryTest : public QObject {
    Q_OBJECT

private:
    gui::ThrowawaySettings m_settings;
    QTemporaryDir m_folder;

    static void Screenshot(QWidget* window, const QString& name) {
        const QString folder = QCoreApplication::applicationDirPath() + "/screenshots";
        QDir().mkpath(folder);
        const QString suffix = qEnvironmentVariable("QUILLET_SCREENSHOT_SUFFIX");
        QVERIFY(window->grab().save(folder + '/' + name + suffix + ".png"));
    }

    static void ChooseTab(QTabWidget* tabs, int index) {
        QTabBar* bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        QCOMPARE(tabs->currentIndex(), index);
    }

private slots:
    void initTestCase() { QVERIFY(m_folder.isValid()); }

    void conflictLineOpensTheRecord() {
        test::ReportSetPaths paths;
        QVERIFY(test::MakeReportSet(QDir(m_folder.path()).canonicalPath().toStdString(), paths));

        gui::RunProgram(60s, [&](QtPlatform& platform, QWidget* main) {
            platform.SetNextFileName(QString::fromStdString(paths.dsc));
            Find<QAction>(main, CommandObjectName(ids::kOpenDescription))->trigger();

            // Ctrl+I opens the summary beside the main window.
            main->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(main));
            QTest::keyClick(main, Qt::Key_I, Qt::ControlModifier);
            SummaryWindow* summary = Find<SummaryWindow>(main, "summary");
            QVERIFY(summary);
            QVERIFY(QTest::qWaitForWindowExposed(summary));
            QCOMPARE(summary->windowTitle(), QStringLiteral("Set Summary - run1.dsc"));
            QVERIFY(summary->isWindow());
            // Within the screen, beside the main window: none of its controls is covered.
            const QRect available = main->screen()->availableGeometry();
            const QRect beside(summary->pos(), summary->size() + FrameAllowance());
            // (A screen narrower than both windows side by side leaves no such place.)
            const bool room = available.width() >= main->frameGeometry().width() +
                                                       summary->NarrowestWidth() +
                                                       FrameAllowance().width();
            QVERIFY2(available.contains(beside) &&
                         (!room || !beside.intersects(main->frameGeometry())),
                     qPrintable(QStringLiteral("summary at %1,%2 %3x%4, main at %5,%6 %7x%8")
                                    .arg(beside.x())
                                    .arg(beside.y())
                                    .arg(beside.width())
                                    .arg(beside.height())
                                    .arg(main->frameGeometry().x())
                                    .arg(main->frameGeometry().y())
                                    .arg(main->frameGeometry().width())
                                    .arg(main->frameGeometry().height())));
            // The set is counted aside: the window answers meanwhile.
            QLabel* counts = Find<QLabel>(summary, "summaryCounts");
            QTRY_VERIFY(
                counts->text().startsWith("Training set: 8 descriptions, 3 positive, 4 negative, 1 "
                                          "with neither\nRecognition set: 4 descriptions"));
            QVERIFY(!counts->text().contains("up to date"));
            // Every chart is in view when the window is wide enough: classes, Heated,
            // Pressure side by side or in rows, none cut.
            auto* charts = Find<SummaryCharts>(summary, "summaryCharts");
            QVERIFY(charts->height() >= charts->heightForWidth(charts->width()));
            auto* tabs = Find<QTabWidget>(summary, "summaryLists");
            QCOMPARE(tabs->count(), 6);
            QCOMPARE(tabs->tabText(1), QStringLiteral("Conflicts (1)"));
            QCOMPARE(tabs->tabText(5), QStringLiteral("Values by class"));
            Screenshot(summary, "set-summary");

            // A click on the conflict's negative line opens it in Training mode.
            ChooseTab(tabs, 1);
            auto* conflicts = qobject_cast<QListWidget*>(tabs->widget(1));
            QCOMPARE(conflicts->objectName(), QStringLiteral("summaryList1"));
            QCOMPARE(Rows(conflicts),
                     (QStringList{"000,011: positive and negative", "    Training line 1 POSITIVE",
                                  "    Training line 3 POSITIVE", "    Training line 4 NEGATIVE"}));
            Screenshot(summary, "set-summary-conflicts");
            ClickRow(conflicts, 3);
            QTRY_COMPARE(Find<QLabel>(main, ids::kDescriptionNumber)->text(), QStringLiteral("4"));
            QVERIFY(Find<QCheckBox>(main, ids::kTraining)->isChecked());
            QCOMPARE(Rows(Find<QListWidget>(main, ids::kDescriptionList)),
                     (QStringList{"000", "011", "NEGATIVE"}));
            // A heading opens nothing. Opening the line refreshed the window's lists. A
            // line is opened from a zero timer that the click starts: one started after
            // the click runs after it.
            ClickRow(qobject_cast<QListWidget*>(tabs->widget(1)), 0);
            bool clickDone = false;
            QTimer::singleShot(0, [&] { clickDone = true; });
            QTRY_VERIFY(clickDone);
            QCOMPARE(Find<QLabel>(main, ids::kDescriptionNumber)->text(), QStringLiteral("4"));
            Screenshot(main, "set-summary-opened-line");

            // Deleting the opened line ends the conflict; the summary shows it at once.
            gui::AnswerMessage(QMessageBox::Ok);
            Click(Find(main, ids::kDeleteLine));
            QTRY_COMPARE(tabs->tabText(1), QStringLiteral("Conflicts (0)"));
            QCOMPARE(tabs->currentIndex(), 1);
            QVERIFY(Find<QLabel>(summary, "summaryCounts")
                        ->text()
                        .startsWith("Training set: 7 descriptions, 3 positive, 3 negative"));

            // A new description adds to the counts at once; the lists follow when the set
            // has been counted aside: 001 POSITIVE conflicts with 001 NEGATIVE.
            ClickRow(Find<QListWidget>(main, ids::kNameList), 0);
            ClickRow(Find<QListWidget>(main, ids::kValueList), 1);
            Click(Find(main, ids::kValueSelected));
            Click(Find(main, ids::kPositive));
            Click(Find(main, ids::kComplete));
            QVERIFY(
                counts->text().startsWith("Training set: 8 descriptions, 4 positive, 3 negative"));
            QVERIFY(
                counts->text().endsWith("Bringing the summary up to date with the set's files..."));
            QCOMPARE(tabs->tabText(1), QStringLiteral("Conflicts (0)"));
            QTRY_COMPARE(tabs->tabText(1), QStringLiteral("Conflicts (1)"));
            QVERIFY(!counts->text().contains("up to date"));

            // A recognition line switches the main window to Recognition first.
            ChooseTab(tabs, 3);
            ClickRow(qobject_cast<QListWidget*>(tabs->widget(3)), 1);
            QTRY_VERIFY(Find<QCheckBox>(main, ids::kRecognition)->isChecked());
            QTRY_COMPARE(Find<QLabel>(main, ids::kDescriptionNumber)->text(), QStringLiteral("4"));
            QCOMPARE(Rows(Find<QListWidget>(main, ids::kDescriptionList)), QStringList{"001"});

            // Escape closes it, and so does Ctrl+W, wherever its focus is.
            summary->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(summary));
            tabs->widget(3)->setFocus();
            QTest::keyClick(tabs->widget(3), Qt::Key_Escape);
            QTRY_VERIFY(!Find<SummaryWindow>(main, "summary"));
            main->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(main));
            QTest::keyClick(main, Qt::Key_I, Qt::ControlModifier);
            summary = Find<SummaryWindow>(main, "summary");
            QVERIFY(summary);
            counts = Find<QLabel>(summary, "summaryCounts");
            // Once its count is back, the main window keeps the focus no more.
            QTRY_VERIFY(!counts->text().contains("up to date"));
            summary->activateWindow();
            QTRY_VERIFY(summary->isActiveWindow());
            QWidget* list = Find<QTabWidget>(summary, "summaryLists")->currentWidget();
            list->setFocus();
            QTest::keyClick(list, Qt::Key_W, Qt::ControlModifier);
            QTRY_VERIFY(!Find<SummaryWindow>(main, "summary"));
        });
    }
};

} // namespace quillet

QTEST_MAIN(quillet::SetSummaryTest)
#include "SetSummaryTest.moc"

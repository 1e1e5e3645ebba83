// Work that stays whole in the real window: a reopened training line keeps its own
// assessment, closing the form with a description that is not stored asks first,
// Enter at a question with OK and Cancel answers Cancel, and the Edit menu's keys undo
// and redo a deletion.

// Before any Qt header: Qt defines "slots" as a word of its own.
#include "support/RecordFiles.h"

#include "GuiDriver.h"
#include "ListingSteps.h"

#include "forms/Messages.h"
#include "platform/qt/QtPlatform.h"
#include "resources/MainFormIds.h"

#include <QPushButton>
#include <QRadioButton>

namespace quillet {

using namespace std::chrono_literals;
using gui::AnswerMessage;
using gui::Click;
using gui::ClickRow;
using gui::Control;
using gui::Find;
using gui::IsChecked;
using gui::List;
using gui::OnNextModal;
using gui::Rows;

namespace {

constexpr const char* kCloseQuestion =
    "The description you are composing is not stored. Close the form anyway?";

// Clicks into line line of the listing, as the user does before Select Line.
void ClickListingLine(QWidget* main, int line) {
    auto* listing = Find<ListingView>(main, ids::kListing);
    QVERIFY(listing);
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
    const std::string& text = listing->SourceText();
    std::size_t pos = 0;
    for (int l = 0; l < line; ++l) {
        pos = text.find("\r\n", pos);
        QVERIFY(pos != std::string::npos);
        pos += 2;
    }
    gui::ClickAt(listing, static_cast<int>(pos), QPoint(20, 0));
}

} // namespace

class StoredWorkTest : public QObject {
    Q_OBJECT

private:
    gui::ThrowawaySettings m_settings;
    QTemporaryDir m_folder;

    std::filesystem::path SetFile(const char* name) const {
        return std::filesystem::path(QDir(m_folder.path()).canonicalPath().toStdString()) / name;
    }

    // A set of two parameters (Colour Yes/No, Size 0..100 in 4) with stored lines.
    void WriteSet(const std::vector<ExperimentRecord>& training,
                  const std::vector<ExperimentRecord>& recognition) const {
        test::WriteFileBytes(
            SetFile("work.dsc"),
            test::DescriptionFileBytes({test::StoredParameter(0, "Colour", 1, UNSET, UNSET, UNSET),
                                        test::StoredParameter(1, "Size", UNSET, 4, 0, 100)}));
        test::WriteFileBytes(SetFile("work.trn"), test::RecordsBytes(training));
        test::WriteFileBytes(SetFile("work.exp"), test::RecordsBytes(recognition));
    }

    // Runs the program with the set open; script runs in the main form's modal loop.
    // Returns whether the program has ended by the time script returned.
    bool RunWithSet(const std::function<void(QWidget*)>& script) {
        const bool shown = gui::RunProgram(
            30s,
            [&](QtPlatform& platform, QWidget* main) {
                platform.SetNextFileName(QString::fromStdString(SetFile("work.dsc").string()));
                Find<QAction>(main, CommandObjectName(ids::kOpenDescription))->trigger();
                script(main);
            },
            [](QtPlatform&, QWidget* main) {
                // Whatever is left unstored goes: the test has checked what it needed.
                if (List(main, ids::kDescriptionList)->count() > 0)
                    AnswerMessage(QMessageBox::Ok, kCloseQuestion);
            });
        return !shown;
    }

private slots:
    void initTestCase() { QVERIFY(m_folder.isValid()); }

    // The Positive or Negative button follows the reopened line, and Complete without a
    // change stores exactly the bytes read, whatever button was left from before.
    void reopenedLineKeepsItsAssessment() {
        WriteSet(
            {test::MakeRecord({"000", "011"}, kPositive), test::MakeRecord({"013"}, kNegative)},
            {});
        const std::string bytes = test::FileBytes(SetFile("work.trn"));
        RunWithSet([&](QWidget* main) {
            Click(Control(main, ids::kTraining));
            const struct {
                int leftChecked;
                int line;
                int checked;
            } steps[] = {{ids::kPositive, 1, ids::kNegative}, {ids::kNegative, 0, ids::kPositive}};
            for (const auto& step : steps) {
                Click(Control(main, step.leftChecked));
                ClickListingLine(main, step.line);
                Click(Control(main, ids::kSelectLine));
                QVERIFY(IsChecked(main, step.checked));
                QVERIFY(!IsChecked(main, step.checked == ids::kPositive ? ids::kNegative
                                                                        : ids::kPositive));
                Click(Control(main, ids::kComplete));
                QCOMPARE(test::FileBytes(SetFile("work.trn")), bytes);
            }
        });
    }

    // Every way of closing (Close Form, Ctrl+Q, the close box and Alt+F4, File > Exit)
    // asks when the description list holds unstored work; Cancel keeps the window and
    // the description, OK closes.
    void closingAsksForAnUnstoredDescription() {
        WriteSet({}, {test::MakeRecord({"001"})});
        const std::function<void(QWidget*)> closers[] = {
            [](QWidget* main) { Click(Control(main, kIdCancel)); },
            [](QWidget* main) {
                main->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(main));
                QTest::keyClick(main, Qt::Key_Q, Qt::ControlModifier);
            },
            [](QWidget* main) { main->close(); },
            [](QWidget* main) { Find<QAction>(main, CommandObjectName(ids::kExit))->trigger(); },
        };
        for (const auto& close : closers) {
            const bool ended = RunWithSet([&](QWidget* main) {
                Click(Control(main, ids::kRecognition));
                ClickRow(List(main, ids::kNameList), 1);
                ClickRow(List(main, ids::kValueList), 2);
                Click(Control(main, ids::kValueSelected));
                const QString listing = gui::ShownText(Find<ListingView>(main, ids::kListing));

                AnswerMessage(QMessageBox::Cancel, kCloseQuestion);
                close(main);
                QVERIFY(main->isVisible());
                QCOMPARE(Rows(List(main, ids::kDescriptionList)).join('|'), QStringLiteral("012"));
                QCOMPARE(gui::ShownText(Find<ListingView>(main, ids::kListing)), listing);

                AnswerMessage(QMessageBox::Ok, kCloseQuestion);
                close(main);
            });
            QVERIFY(ended);
        }
        QCOMPARE(test::FileBytes(SetFile("work.exp")),
                 test::RecordsBytes({test::MakeRecord({"001"})}));
    }

    // Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo, and the Edit menu names the step.
    void editMenuKeysUndoAndRedo() {
        WriteSet({}, {test::MakeRecord({"001"}), test::MakeRecord({"010"})});
        const std::string stored = test::FileBytes(SetFile("work.exp"));
        const std::string deleted = test::RecordsBytes({test::MakeRecord({"001"})});
        RunWithSet([&](QWidget* main) {
            auto* undo = Find<QAction>(main, CommandObjectName(ids::kUndo));
            auto* redo = Find<QAction>(main, CommandObjectName(ids::kRedo));
            QVERIFY(undo && redo);
            QVERIFY(!undo->isEnabled());
            Click(Control(main, ids::kRecognition));
            ClickListingLine(main, 1);
            Click(Control(main, ids::kSelectLine));
            AnswerMessage(QMessageBox::Ok, messages::kDeleteLineQuestion);
            Click(Control(main, ids::kDeleteLine));
            QCOMPARE(test::FileBytes(SetFile("work.exp")), deleted);
            QCOMPARE(QString(undo->text()).remove('&'), QStringLiteral("Undo Delete Line"));

            const struct {
                QKeyCombination keys;
                const std::string& bytes;
            } presses[] = {
                {Qt::ControlModifier | Qt::Key_Z, stored},
                {Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Z, deleted},
                {Qt::ControlModifier | Qt::Key_Z, stored},
                {Qt::ControlModifier | Qt::Key_Y, deleted},
                {Qt::ControlModifier | Qt::Key_Z, stored},
            };
            for (const auto& press : presses) {
                main->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(main));
                QTest::keyClick(main, press.keys.key(), press.keys.keyboardModifiers());
                QCOMPARE(test::FileBytes(SetFile("work.exp")), press.bytes);
            }
            QVERIFY(!undo->isEnabled());
            QCOMPARE(QString(redo->text()).remove('&'), QStringLiteral("Redo Delete Line"));
            QVERIFY(redo->isEnabled());
        });
    }

    // Enter at a question presses Cancel: the opened line and the set stay.
    void enterAtAQuestionCancels() {
        WriteSet({}, {test::MakeRecord({"001"}), test::MakeRecord({"010"})});
        const std::string bytes = test::FileBytes(SetFile("work.exp"));
        RunWithSet([&](QWidget* main) {
            Click(Control(main, ids::kRecognition));
            ClickListingLine(main, 1);
            Click(Control(main, ids::kSelectLine));
            for (int button : {ids::kDeleteLine, ids::kDeleteAllLines}) {
                OnNextModal("messageBox", [](QWidget* window) {
                    auto* box = qobject_cast<QMessageBox*>(window);
                    QCOMPARE(static_cast<QAbstractButton*>(box->defaultButton()),
                             box->button(QMessageBox::Cancel));
                    QTest::keyClick(box, Qt::Key_Return);
                });
                Click(Control(main, button));
                QCOMPARE(test::FileBytes(SetFile("work.exp")), bytes);
            }
            // The line stayed open as it was: Complete stores the same bytes again.
            QCOMPARE(Rows(List(main, ids::kDescriptionList)).join('|'), QStringLiteral("010"));
            Click(Control(main, ids::kComplete));
            QCOMPARE(test::FileBytes(SetFile("work.exp")), bytes);
        });
    }
};

} // namespace quillet

QTEST_MAIN(quillet::StoredWorkTest)
#include "StoredWorkTest.moc"

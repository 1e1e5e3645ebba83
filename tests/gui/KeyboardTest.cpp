// The real program driven by key events alone, as a user without a mouse drives it: a
// new set, a Yes/No and a range parameter, three training descriptions composed and
// stored, one of them reopened and stored again, and the bytes of the set's files. Then
// labelling at speed: whole key sequences sent with no delay between the keys store
// exactly what was typed, one key per value, and no key closes the window.

// Before any Qt header: Qt defines "slots" as a word of its own.
#include "support/RecordFiles.h"

#include "GuiDriver.h"
#include "ListingSteps.h"

#include "platform/qt/QtPlatform.h"
#include "resources/MainFormIds.h"
#include "resources/ParameterIds.h"

#include <memory>

namespace quillet {

using namespace std::chrono_literals;
using gui::Control;
using gui::Find;
using gui::IsChecked;
using gui::List;
using gui::ObjectName;
using gui::OnNextModal;
using gui::Rows;

namespace {

// The window that takes the keys: the topmost modal one, active again once a window
// over it has gone, as on a desktop.
QWidget* KeyWindow() {
    QWidget* window = gui::WorkingWindow();
    if (window && !window->isActiveWindow()) {
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            return nullptr;
    }
    return window;
}

// The widget that has the keyboard focus, named as the window names it.
QWidget* FocusWidget() {
    QWidget* window = KeyWindow();
    return window && window->focusWidget() ? window->focusWidget() : window;
}

QString FocusName() {
    QWidget* focus = FocusWidget();
    return focus ? focus->objectName() : QString();
}

void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = FocusWidget();
    QVERIFY2(focus, "no window takes the keys");
    // A letter with Shift types its capital, as a keyboard does.
    if (key >= Qt::Key_A && key <= Qt::Key_Z && modifiers == Qt::ShiftModifier)
        QTest::keyClick(focus, static_cast<char>(key), modifiers);
    else
        QTest::keyClick(focus, key, modifiers);
}

void Type(const QString& text) {
    QWidget* focus = FocusWidget();
    QVERIFY2(focus, "no window takes the keys");
    QTest::keyClicks(focus, text);
}

// Presses Tab until the control has the focus; false when it never does.
bool TabTo(QWidget* window, int id) {
    const QString name = ObjectName(id);
    for (int i = 0; i < 30 && FocusName() != name; ++i)
        QTest::keyClick(FocusWidget() ? FocusWidget() : window, Qt::Key_Tab);
    return FocusName() == name;
}

// Presses the key, which opens the window called name; answer runs in that window with
// keys of its own, and the call returns once the window has closed. A failed answer
// closes the window so that nothing waits.
void PressInto(const QString& name, Qt::Key key, Qt::KeyboardModifiers modifiers,
               std::function<void(QWidget*)> answer) {
    struct Answered {
        bool done = false;
        QPointer<QWidget> window;
    };
    auto answered = std::make_shared<Answered>();
    OnNextModal(name, [answered, answer](QWidget* window) {
        answered->window = window;
        answer(window);
        auto* dialog = qobject_cast<QDialog*>(window);
        if (QTest::currentTestFailed() && dialog && dialog->isVisible())
            dialog->reject();
        answered->done = true;
    });
    Press(key, modifiers);
    QVERIFY2(QTest::qWaitFor([&] {
                 return answered->done && (!answered->window || !answered->window->isVisible());
             }),
             qPrintable(name + " was not answered and closed"));
}

// One description composed in the name and value lists from the keyboard: for each
// parameter, the keys that pick it in the name list and the keys that pick its value.
struct Pick {
    QList<QKeyCombination> parameter;
    QList<QKeyCombination> value;
};

void PressAll(const QList<QKeyCombination>& keys) {
    for (const QKeyCombination key : keys)
        Press(key.key(), key.keyboardModifiers());
}

} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

private:
    gui::ThrowawaySettings m_settings;
    QTemporaryDir m_folder;

    QString SetPath(const QString& name) const {
        return QDir(m_folder.path()).canonicalPath() + '/' + name;
    }

    // Composes a description from the name list on, gives it its assessment and stores
    // it with Ctrl+Return.
    static void Compose(QWidget* main, const QList<Pick>& picks, Qt::Key assessment) {
        QVERIFY(TabTo(main, ids::kNameList));
        for (const Pick& pick : picks) {
            PressAll(pick.parameter);
            QVERIFY(List(main, ids::kNameList)->currentItem());
            // Return goes on to the values, Return there takes the value and comes back
            // to the name list with the next parameter selected.
            Press(Qt::Key_Return);
            QCOMPARE(FocusName(), ObjectName(ids::kValueList));
            PressAll(pick.value);
            // The last parameter stays selected.
            const int next = std::min(List(main, ids::kNameList)->currentRow() + 1,
                                      List(main, ids::kNameList)->count() - 1);
            Press(Qt::Key_Return);
            QCOMPARE(FocusName(), ObjectName(ids::kNameList));
            QCOMPARE(List(main, ids::kNameList)->currentRow(), next);
        }
        const int assessmentId = assessment == Qt::Key_P ? ids::kPositive : ids::kNegative;
        Press(assessment, Qt::AltModifier);
        QTRY_VERIFY(IsChecked(main, assessmentId));
        // Stored: the next description starts at the first parameter, with the
        // assessment chosen last.
        Press(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(Rows(List(main, ids::kDescriptionList)),
                 QStringList{assessment == Qt::Key_P ? "POSITIVE" : "NEGATIVE"});
        QCOMPARE(List(main, ids::kNameList)->currentRow(), 0);
        QCOMPARE(FocusName(), ObjectName(ids::kNameList));
    }

    // A set of three parameters: Colour (Yes/No), Size (0 to 100 in 4) and Pressure
    // (-5 to 5 in 4, whose values read "-5.00", "-2.50", "0.00" and "2.50"), with the
    // training lines given.
    void WriteSet(const std::vector<ExperimentRecord>& training) const {
        test::WriteFileBytes(
            SetPath("fast.dsc").toStdString(),
            test::DescriptionFileBytes({test::StoredParameter(0, "Colour", 1, UNSET, UNSET, UNSET),
                                        test::StoredParameter(1, "Size", UNSET, 4, 0, 100),
                                        test::StoredParameter(2, "Pressure", UNSET, 4, -5, 5)}));
        test::WriteFileBytes(SetPath("fast.trn").toStdString(), test::RecordsBytes(training));
        test::WriteFileBytes(SetPath("fast.exp").toStdString(), std::string());
    }
    std::string Training() const { return test::FileBytes(SetPath("fast.trn").toStdString()); }

    // Runs the program with the set open in Training; script runs in the main form's
    // loop with the name list focused and nothing composed. Whatever the script leaves
    // composed goes at the end.
    void RunInTraining(const std::function<void(QWidget*)>& script) {
        gui::RunProgram(
            30s,
            [&](QtPlatform& platform, QWidget* main) {
                QVERIFY(QTest::qWaitForWindowActive(main));
                platform.SetNextFileName(SetPath("fast.dsc"));
                Press(Qt::Key_O, Qt::ControlModifier);
                Press(Qt::Key_G, Qt::AltModifier);
                QVERIFY(IsChecked(main, ids::kTraining));
                QVERIFY(TabTo(main, ids::kNameList));
                script(main);
            },
            [](QtPlatform& platform, QWidget*) { platform.SetNextAnswer(Answer::Ok); });
    }

    // Sends the keys one after the other with no delay, as a practised typist's burst
    // reaches the program.
    static void Burst(const QList<QKeyCombination>& keys) { PressAll(keys); }

private slots:
    void initTestCase() { QVERIFY(m_folder.isValid()); }

    // Keys sent with no delay are taken one by one, in order: digits in the value list
    // never run together, a symbol takes the value whose symbol it is (never an entry
    // whose number text begins with it), and Alt+P right before Ctrl+Return stores the
    // assessment just chosen.
    void fastKeysStoreWhatWasTyped() {
        WriteSet({});
        RunInTraining([&](QWidget* main) {
            // Home and Return go to Colour's values; 1, 3 and 0 there take NO, Size's
            // 75.00 and Pressure's 0.00 (not "2    0.00" after "0" in the text).
            Burst({Qt::Key_Home, Qt::Key_Return, Qt::Key_1, Qt::Key_3, Qt::Key_0,
                   QKeyCombination(Qt::AltModifier, Qt::Key_N),
                   QKeyCombination(Qt::ControlModifier, Qt::Key_Return)});
            QCOMPARE(Training(),
                     test::RecordsBytes({test::MakeRecord({"001", "013", "020"}, kNegative)}));
            // The previous description was negative: Alt+P then Ctrl+Return at once.
            Burst({Qt::Key_0, Qt::Key_2, Qt::Key_3, QKeyCombination(Qt::AltModifier, Qt::Key_P),
                   QKeyCombination(Qt::ControlModifier, Qt::Key_Return)});
            QCOMPARE(Training(),
                     test::RecordsBytes({test::MakeRecord({"001", "013", "020"}, kNegative),
                                         test::MakeRecord({"000", "012", "023"}, kPositive)}));
            QVERIFY(IsChecked(main, ids::kPositive));
            QCOMPARE(FocusName(), ObjectName(ids::kNameList));
            QCOMPARE(List(main, ids::kNameList)->currentRow(), 0);
        });
    }

    // One key per value: a description of three parameters is stored in five keys (three
    // symbols, the assessment, the store), and so is the next, from the first parameter
    // that Ctrl+Return puts back.
    void threeParametersInFiveKeys() {
        WriteSet({});
        RunInTraining([&](QWidget* main) {
            Press(Qt::Key_Home); // the first parameter, before the first description only
            const struct {
                QList<QKeyCombination> keys;
                ExperimentRecord stored;
            } descriptions[] = {
                {{Qt::Key_1, Qt::Key_2, Qt::Key_3, QKeyCombination(Qt::AltModifier, Qt::Key_P),
                  QKeyCombination(Qt::ControlModifier, Qt::Key_Return)},
                 test::MakeRecord({"001", "012", "023"}, kPositive)},
                {{Qt::Key_0, Qt::Key_0, Qt::Key_1, QKeyCombination(Qt::AltModifier, Qt::Key_N),
                  QKeyCombination(Qt::ControlModifier, Qt::Key_Return)},
                 test::MakeRecord({"000", "010", "021"}, kNegative)},
            };
            std::vector<ExperimentRecord> stored;
            for (const auto& description : descriptions) {
                QVERIFY(description.keys.size() <= 5);
                Burst(description.keys);
                stored.push_back(description.stored);
                QCOMPARE(Training(), test::RecordsBytes(stored));
            }
            QVERIFY(main->isVisible());
        });
    }

    // Enter in the listing opens the caret's line, Enter on a check box clicks it, and
    // Escape, also one meant for a dialog that has just closed, does nothing: the window
    // stays with its mode, its description, its set and its history.
    void noKeyClosesTheWindow() {
        WriteSet({test::MakeRecord({"000", "011"}, kPositive),
                  test::MakeRecord({"001", "013"}, kNegative)});
        const std::string stored = Training();
        RunInTraining([&](QWidget* main) {
            auto* listing = Find<ListingView>(main, ids::kListing);
            QVERIFY(TabTo(main, ids::kListing));
            Burst({QKeyCombination(Qt::ControlModifier, Qt::Key_Home), Qt::Key_Down, Qt::Key_Return,
                   Qt::Key_Escape, Qt::Key_Return});
            QCOMPARE(Rows(List(main, ids::kDescriptionList)).join('|'),
                     QStringLiteral("001|013|NEGATIVE"));
            QCOMPARE(listing->MarkedLine(), 1);
            // The file dialog is closed by Escape; the Escape after it is the window's.
            PressInto("fileDialog", Qt::Key_O, Qt::ControlModifier,
                      [](QWidget*) { Press(Qt::Key_Escape); });
            Press(Qt::Key_Escape);
            QCOMPARE(Rows(List(main, ids::kDescriptionList)).join('|'),
                     QStringLiteral("001|013|NEGATIVE"));
            QCOMPARE(listing->MarkedLine(), 1);
            // Return on the Recognition box switches to the recognition set.
            QVERIFY(TabTo(main, ids::kRecognition));
            Press(Qt::Key_Return);
            QVERIFY(IsChecked(main, ids::kRecognition));
            QVERIFY(!IsChecked(main, ids::kTraining));
            Press(Qt::Key_Escape);
            QVERIFY(main->isVisible());
            QCOMPARE(Training(), stored);
        });
    }

    // A description composed from the keyboard survives a cancelled Open and a Select
    // Line answered Cancel; OK at the question opens the line.
    void composedWorkIsKeptUntilTheUserAgrees() {
        WriteSet({test::MakeRecord({"000", "011"}, kPositive)});
        const std::string stored = Training();
        RunInTraining([&](QWidget* main) {
            Press(Qt::Key_Home);
            Burst({Qt::Key_1, Qt::Key_2});
            const QString composed = Rows(List(main, ids::kDescriptionList)).join('|');
            QCOMPARE(composed, QStringLiteral("001|012"));
            PressInto("fileDialog", Qt::Key_O, Qt::ControlModifier,
                      [](QWidget*) { Press(Qt::Key_Escape); });
            QCOMPARE(Rows(List(main, ids::kDescriptionList)).join('|'), composed);

            QVERIFY(TabTo(main, ids::kListing));
            const QString question = QString::fromUtf8(
                "The description you are composing is not stored. Open another line anyway?");
            gui::AnswerMessage(QMessageBox::Cancel, question);
            Press(Qt::Key_Return);
            QCOMPARE(Rows(List(main, ids::kDescriptionList)).join('|'), composed);
            gui::AnswerMessage(QMessageBox::Ok, question);
            Press(Qt::Key_S, Qt::AltModifier);
            QCOMPARE(Rows(List(main, ids::kDescriptionList)).join('|'),
                     QStringLiteral("000|011|POSITIVE"));
            QCOMPARE(Training(), stored);
        });
    }

    void wholeRoadWithKeysAlone() {
        const QString dsc = SetPath("keys.dsc");
        const auto road = [&](QtPlatform&, QWidget* main) {
            QVERIFY(QTest::qWaitForWindowActive(main));
            // The name list, first in tab order, has the focus.
            QCOMPARE(FocusName(), ObjectName(ids::kNameList));

            // Ctrl+N: the new set's name typed into the file dialog, which shows the
            // working folder.
            QDir::setCurrent(m_folder.path());
            PressInto("fileDialog", Qt::Key_N, Qt::ControlModifier, [&](QWidget*) {
                QCOMPARE(FocusName(), QStringLiteral("fileNameEdit"));
                Type("keys.dsc");
                Press(Qt::Key_Return);
            });
            QCOMPARE(QFileInfo(dsc).size(), kDescriptionFileSize);

            // Parameterization, then Add twice.
            Press(Qt::Key_Z, Qt::AltModifier);
            QTRY_VERIFY(Control(main, ids::kAdd)->isVisible());
            PressInto(DialogObjectName(kNewParameterTemplate), Qt::Key_A, Qt::AltModifier,
                      [](QWidget* dialog) {
                          QCOMPARE(FocusName(), ObjectName(parameter_ids::kName));
                          Type("Coloured");
                          Press(Qt::Key_Tab);
                          QCOMPARE(FocusName(), ObjectName(parameter_ids::kYesNo));
                          Press(Qt::Key_Space);
                          QVERIFY(IsChecked(dialog, parameter_ids::kYesNo));
                          Press(Qt::Key_Tab);
                          QCOMPARE(FocusName(), ObjectName(kIdOk));
                          Press(Qt::Key_Return);
                      });
            PressInto(DialogObjectName(kNewParameterTemplate), Qt::Key_A, Qt::AltModifier,
                      [](QWidget* dialog) {
                          Type("Temperature");
                          Press(Qt::Key_Tab);
                          // The arrow moves within the group and chooses Range?; Tab then goes
                          // through the range's fields to OK.
                          Press(Qt::Key_Down);
                          QCOMPARE(FocusName(), ObjectName(parameter_ids::kRange));
                          QVERIFY(IsChecked(dialog, parameter_ids::kRange) &&
                                  !IsChecked(dialog, parameter_ids::kYesNo));
                          const struct {
                              int id;
                              const char* typed;
                          } fields[] = {{parameter_ids::kSubranges, "4"},
                                        {parameter_ids::kLow, "0"},
                                        {parameter_ids::kUpper, "100"}};
                          for (const auto& field : fields) {
                              Press(Qt::Key_Tab);
                              QCOMPARE(FocusName(), ObjectName(field.id));
                              Type(field.typed);
                          }
                          Press(Qt::Key_Tab);
                          QCOMPARE(FocusName(), ObjectName(kIdOk));
                          Press(Qt::Key_Return);
                      });
            QCOMPARE(Rows(List(main, ids::kNameList)).join('|'),
                     QStringLiteral("00    Coloured|01    Temperature"));
            QVERIFY(!QTest::currentTestFailed());

            // Training, and three descriptions: Home, a capital letter and the arrows
            // pick the parameters and the values.
            Press(Qt::Key_G, Qt::AltModifier);
            QTRY_VERIFY(main->windowTitle().endsWith("keys.trn"));
            // A capital letter goes to the parameter whose name begins with it.
            const QKeyCombination capitalT(Qt::ShiftModifier, Qt::Key_T);
            const struct {
                QList<Pick> picks;
                Qt::Key assessment;
            } descriptions[] = {
                {{{{Qt::Key_Home}, {}}, {{}, {Qt::Key_Down, Qt::Key_Down}}}, Qt::Key_P},
                // Ctrl+Return has put the first parameter back: no key picks it.
                {{{{}, {Qt::Key_Down}}, {{}, {}}}, Qt::Key_N},
                {{{{capitalT}, {Qt::Key_End}}, {{Qt::Key_Up}, {}}}, Qt::Key_N},
            };
            for (const auto& description : descriptions) {
                Compose(main, description.picks, description.assessment);
                if (QTest::currentTestFailed())
                    return;
            }
            auto* listing = Find<ListingView>(main, ids::kListing);
            QCOMPARE(gui::ShownText(listing), QStringLiteral("1)   000,012,  POSITIVE\n"
                                                             "2)   001,010,  NEGATIVE\n"
                                                             "3)   000,013,  NEGATIVE\n"));

            // The second line reopened from the listing with Select Line, made positive
            // and stored over itself.
            QVERIFY(TabTo(main, ids::kListing));
            Press(Qt::Key_Home, Qt::ControlModifier);
            Press(Qt::Key_Down);
            Press(Qt::Key_S, Qt::AltModifier);
            QTRY_COMPARE(Rows(List(main, ids::kDescriptionList)).join('|'),
                         QStringLiteral("001|010|NEGATIVE"));
            QCOMPARE(Find<QLabel>(main, ids::kDescriptionNumber)->text(), QStringLiteral("2"));
            QCOMPARE(listing->MarkedLine(), 1);
            Press(Qt::Key_P, Qt::AltModifier);
            QTRY_VERIFY(IsChecked(main, ids::kPositive));
            Press(Qt::Key_Return, Qt::ControlModifier);
            QCOMPARE(listing->MarkedLine(), -1);
            QCOMPARE(listing->LineText(1), QStringLiteral("2)   001,010,  POSITIVE"));

            // Return in the lists has composed and never closed the form; Ctrl+Q does.
            QVERIFY(main->isVisible());
            Press(Qt::Key_Q, Qt::ControlModifier);
            QVERIFY(!main->isVisible());
        };
        // A failed step may leave the form open: it closes without a question.
        gui::RunProgram(20s, road,
                        [](QtPlatform& platform, QWidget*) { platform.SetNextAnswer(Answer::Ok); });

        const auto file = [&](const char* name) {
            return test::FileBytes(SetPath(name).toStdString());
        };
        QCOMPARE(file("keys.dsc"),
                 test::DescriptionFileBytes(
                     {test::StoredParameter(0, "Coloured", 1, UNSET, UNSET, UNSET),
                      test::StoredParameter(1, "Temperature", UNSET, 4, 0, 100)}));
        QCOMPARE(file("keys.trn"),
                 test::RecordsBytes({test::MakeRecord({"000", "012"}, kPositive),
                                     test::MakeRecord({"001", "010"}, kPositive),
                                     test::MakeRecord({"000", "013"}, kNegative)}));
        QCOMPARE(file("keys.exp"), std::string());
    }
};

} // namespace quillet

QTEST_MAIN(quillet::KeyboardTest)
#include "KeyboardTest.moc"

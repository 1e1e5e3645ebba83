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

#include <memory>

namespace quillet {

using namespace std::chrono_literals;
using gui::Control;
using gui::Find;
using gui::IsChecked;
using gui::List;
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
    const QString name = QStringLiteral("ctl%1").arg(id);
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
        QVERIFY(TabTo(main, 1001));
        for (const Pick& pick : picks) {
            PressAll(pick.parameter);
            QVERIFY(List(main, 1001)->currentItem());
            // Return goes on to the values, Return there takes the value and comes back
            // to the name list with the next parameter selected.
            Press(Qt::Key_Return);
            QCOMPARE(FocusName(), QStringLiteral("ctl1004"));
            PressAll(pick.value);
            // The last parameter stays selected.
            const int next =
                std::min(List(main, 1001)->currentRow() + 1, List(main, 1001)->count() - 1);
            Press(Qt::Key_Return);
            QCOMPARE(FocusName(), QStringLiteral("ctl1001"));
            QCOMPARE(List(main, 1001)->currentRow(), next);
        }
        const int assessmentId = assessment == Qt::Key_P ? 1018 : 1019;
        Press(assessment, Qt::AltModifier);
        QTRY_VERIFY(IsChecked(main, assessmentId));
        // Stored: the next description starts at the first parameter, with the
        // assessment chosen last.
        Press(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(Rows(List(main, 1011)),
                 QStringList{assessment == Qt::Key_P ? "POSITIVE" : "NEGATIVE"});
        QCOMPARE(List(main, 1001)->currentRow(), 0);
        QCOMPARE(FocusName(), QStringLiteral("ctl1001"));
    }

private slots:
    void initTestCase() { QVERIFY(m_folder.isValid()); }

    void wholeRoadWithKeysAlone() {
        const QString dsc = SetPath("keys.dsc");
        const auto road = [&](QtPlatform&, QWidget* main) {
            QVERIFY(QTest::qWaitForWindowActive(main));
            // The name list, first in tab order, has the focus.
            QCOMPARE(FocusName(), QStringLiteral("ctl1001"));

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
            QTRY_VERIFY(Control(main, 1005)->isVisible());
            PressInto("dlg129", Qt::Key_A, Qt::AltModifier, [](QWidget* dialog) {
                QCOMPARE(FocusName(), QStringLiteral("ctl1006"));
                Type("Coloured");
                Press(Qt::Key_Tab);
                QCOMPARE(FocusName(), QStringLiteral("ctl1007"));
                Press(Qt::Key_Space);
                QVERIFY(IsChecked(dialog, 1007));
                Press(Qt::Key_Tab);
                QCOMPARE(FocusName(), QStringLiteral("ctl1"));
                Press(Qt::Key_Return);
            });
            PressInto("dlg129", Qt::Key_A, Qt::AltModifier, [](QWidget* dialog) {
                Type("Temperature");
                Press(Qt::Key_Tab);
                // The arrow moves within the group and chooses Range?; Tab then goes
                // through the range's fields to OK.
                Press(Qt::Key_Down);
                QCOMPARE(FocusName(), QStringLiteral("ctl1008"));
                QVERIFY(IsChecked(dialog, 1008) && !IsChecked(dialog, 1007));
                for (const char* field : {"1009:4", "1010:0", "1011:100"}) {
                    const QStringList parts = QString(field).split(':');
                    Press(Qt::Key_Tab);
                    QCOMPARE(FocusName(), "ctl" + parts[0]);
                    Type(parts[1]);
                }
                Press(Qt::Key_Tab);
                QCOMPARE(FocusName(), QStringLiteral("ctl1"));
                Press(Qt::Key_Return);
            });
            QCOMPARE(Rows(List(main, 1001)).join('|'),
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
            auto* listing = Find<ListingView>(main, "ctl1033");
            QCOMPARE(gui::ShownText(listing), QStringLiteral("1)   000,012,  POSITIVE\n"
                                                             "2)   001,010,  NEGATIVE\n"
                                                             "3)   000,013,  NEGATIVE\n"));

            // The second line reopened from the listing with Select Line, made positive
            // and stored over itself.
            QVERIFY(TabTo(main, 1033));
            Press(Qt::Key_Home, Qt::ControlModifier);
            Press(Qt::Key_Down);
            Press(Qt::Key_S, Qt::AltModifier);
            QTRY_COMPARE(Rows(List(main, 1011)).join('|'), QStringLiteral("001|010|NEGATIVE"));
            QCOMPARE(Find<QLabel>(main, "ctl1027")->text(), QStringLiteral("2"));
            QCOMPARE(listing->MarkedLine(), 1);
            Press(Qt::Key_P, Qt::AltModifier);
            QTRY_VERIFY(IsChecked(main, 1018));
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
